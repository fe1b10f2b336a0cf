/* Random bytes from the system's generator, as the Windows build provides them. */
#ifndef SICARD_CNG_OPENSSL_RAND_H
#define SICARD_CNG_OPENSSL_RAND_H

#ifdef __cplusplus
extern "C" {
#endif

/* Fills num bytes; 1 on success, 0 on failure. */
int RAND_bytes(unsigned char* buf, int num);

#ifdef __cplusplus
}
#endif

#endif
