/*
 * Stand-in for the Watchdata COS library "qtzcos": builders of the issuing
 * commands of Watchdata cards. Each writes one command string into cmdOut
 * (room for 1000 characters) and returns 0, or returns non-zero and writes
 * nothing when an argument is malformed.
 */
#ifndef SICARD_QTZCOS_H
#define SICARD_QTZCOS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*Del_CardFn)(char* cmdOut);
typedef int (*Create_DFFn)(const char* fileId, const char* dfName, unsigned short size,
                           char* cmdOut);
typedef int (*Create_EFFn)(const char* fileType, const char* fileSize, const char* fileId,
                           int option1, const char* option2, int option3, int option4,
                           char* cmdOut);
typedef int (*Write_KEYFn)(int keyLen, const char* keyType, const char* keyId, int keyParam1,
                           int keyParam2, const char* keyValue, int keyMode, char* cmdOut);
typedef int (*Create_ResetFn)(const char* resetInfo, char* cmdOut);
typedef int (*Create_EDFn)(char* cmdOut);

int Del_Card(char* cmdOut);
int Create_DF(const char* fileId, const char* dfName, unsigned short size, char* cmdOut);
int Create_EF(const char* fileType, const char* fileSize, const char* fileId, int option1,
              const char* option2, int option3, int option4, char* cmdOut);
int Write_KEY(int keyLen, const char* keyType, const char* keyId, int keyParam1, int keyParam2,
              const char* keyValue, int keyMode, char* cmdOut);
int Create_Reset(const char* resetInfo, char* cmdOut);
int Create_ED(char* cmdOut);

#ifdef __cplusplus
}
#endif

#endif /* SICARD_QTZCOS_H */
