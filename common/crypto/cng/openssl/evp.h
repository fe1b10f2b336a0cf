/* The one-shot digest call of libcrypto, SHA-1 only, as the Windows build
 * provides it. */
#ifndef SICARD_CNG_OPENSSL_EVP_H
#define SICARD_CNG_OPENSSL_EVP_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define EVP_MAX_MD_SIZE 64

typedef struct sicard_cng_md EVP_MD;
typedef struct sicard_cng_engine ENGINE;

const EVP_MD* EVP_sha1(void);
/* Digest of count bytes into md (*size receives its length); 1 on success. */
int EVP_Digest(const void* data, size_t count, unsigned char* md, unsigned int* size,
               const EVP_MD* type, ENGINE* impl);

#ifdef __cplusplus
}
#endif

#endif
