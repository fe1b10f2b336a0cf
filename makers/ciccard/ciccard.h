/*
 * Stand-in for the Mingwah COS library "CICCard": builders of the issuing
 * commands of Mingwah cards. Each writes one command string into cmdOut
 * (room for 1000 characters) and returns 0, or returns non-zero and writes
 * nothing when an argument is malformed.
 *
 * Only the function-pointer types are declared, under names of their own:
 * several COS libraries export functions of the same names with other
 * arguments, and a program may include more than one of these headers.
 */
#ifndef SICARD_CICCARD_H
#define SICARD_CICCARD_H

#ifdef __cplusplus
extern "C" {
#endif

/* Erases the whole card. */
typedef int (*CIC_Del_CardFn)(char* cmdOut);
/* Creates the MF (identifier 3F00, fixed space, conditions and name). */
typedef int (*CIC_Create_MFFn)(char* cmdOut);
/* Creates a DDF or a DF of `size` bytes in the current directory. */
typedef int (*CIC_Create_DDFFn)(const char* fileId, const char* dfName, unsigned short size,
                                char* cmdOut);
typedef int (*CIC_Create_DFFn)(const char* fileId, const char* dfName, unsigned short size,
                               char* cmdOut);
/* Finish the MF or a DDF / DF: SELECT, then the finishing command. */
typedef int (*CIC_Create_MF_EndFn)(char* cmdOut);
typedef int (*CIC_Create_DF_EndFn)(const char* fileId, char* cmdOut);
/* Creates an elementary file; access1 and access2 are its two condition
 * bytes as 2 hex digits each; option1 is not used by this family. */
typedef int (*CIC_Create_EFFn)(const char* fileType, const char* fileSize, const char* fileId,
                               int option1, const char* access1, const char* access2,
                               int option4, char* cmdOut);
typedef int (*CIC_Write_KEYFn)(int keyLen, const char* keyType, const char* keyId,
                               int keyParam1, int keyParam2, const char* keyValue, int keyMode,
                               char* cmdOut);
typedef int (*CIC_Create_ResetFn)(const char* resetInfo, char* cmdOut);
typedef int (*CIC_Create_EDFn)(char* cmdOut);

#ifdef __cplusplus
}
#endif

#endif /* SICARD_CICCARD_H */
