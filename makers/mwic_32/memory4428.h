/*
 * Memory-card (4428 type) functions shared by name and arguments by the
 * Mingwah and TECSUN reader libraries. They always address the user-card
 * slot. Each returns 0 on success and a non-zero value on failure.
 */
#ifndef SICARD_MEMORY4428_H
#define SICARD_MEMORY4428_H

#ifdef __cplusplus
extern "C" {
#endif

/* Powers the user-card slot; 0 when it holds a memory card. */
typedef short (*chk_4428Fn)(int handle);
/* Reads length bytes from byte address offset into buffer. */
typedef short (*srd_4428Fn)(int handle, int offset, int length, unsigned char* buffer);
/* Presents the security code: length must be 4, code 4 hex digits. */
typedef short (*csc_4428Fn)(int handle, unsigned char length, const char* code);
/* Writes a new security code (4 hex digits); the code in force must have
 * been presented with csc_4428 since the card was last powered. */
typedef short (*wsc_4428Fn)(int handle, unsigned char length, const char* code);

short chk_4428(int handle);
short srd_4428(int handle, int offset, int length, unsigned char* buffer);
short csc_4428(int handle, unsigned char length, const char* code);
short wsc_4428(int handle, unsigned char length, const char* code);

#ifdef __cplusplus
}
#endif

#endif /* SICARD_MEMORY4428_H */
