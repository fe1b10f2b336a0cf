/* The wiping function of libcrypto, as the Windows build provides it. */
#ifndef SICARD_CNG_OPENSSL_CRYPTO_H
#define SICARD_CNG_OPENSSL_CRYPTO_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Overwrites len bytes at ptr with zeros in a way the compiler keeps. */
void OPENSSL_cleanse(void* ptr, size_t len);
/* Compares len bytes in a time that does not depend on their values; 0 when equal. */
int CRYPTO_memcmp(const void* a, const void* b, size_t len);

#ifdef __cplusplus
}
#endif

#endif
