/*
 * Stand-in for the TECSUN COS library "TEdll": builders of the issuing
 * commands of TECSUN cards. Each writes one command string into cmdOut
 * (room for 1000 characters) and returns 0, or returns non-zero and writes
 * nothing when an argument is malformed.
 *
 * Only the function-pointer types are declared, under names of their own:
 * several COS libraries export functions of the same names with other
 * arguments, and a program may include more than one of these headers.
 */
#ifndef SICARD_TEDLL_H
#define SICARD_TEDLL_H

#ifdef __cplusplus
extern "C" {
#endif

/* Erases the whole card, the MF included. */
typedef int (*TE_Del_CardFn)(char* cmdOut);
/* Creates a directory (the MF for the identifier 3F00) whose own
 * elementary files get `size` bytes. */
typedef int (*TE_Create_DFFn)(const char* fileId, const char* dfName, unsigned short size,
                              char* cmdOut);
/* Creates an elementary file: accessMode 0-4 says which of the two
 * conditions (2 hex digits each) apply; option4 is the short file
 * identifier. Record sizes are written record length first. */
typedef int (*TE_Create_EFFn)(const char* fileType, const char* fileSize, const char* fileId,
                              int accessMode, const char* access1, const char* access2,
                              int option4, char* cmdOut);
typedef int (*TE_Write_KEYFn)(int keyLen, const char* keyType, const char* keyId,
                              int keyParam1, int keyParam2, const char* keyValue, int keyMode,
                              char* cmdOut);
typedef int (*TE_Create_ResetFn)(const char* resetInfo, char* cmdOut);
typedef int (*TE_Create_EDFn)(char* cmdOut);

#ifdef __cplusplus
}
#endif

#endif /* SICARD_TEDLL_H */
