/*
 * Stand-in for the Watchdata reader library WDCRWV: hex conversion, DES and
 * triple-DES primitives, DES MACs and SHA-1. The reader functions of the same
 * library are declared further down as they are added.
 */
#ifndef SICARD_WDCRWV_H
#define SICARD_WDCRWV_H

#ifdef __cplusplus
extern "C" {
#endif

/* Primitive modes. */
#define WDCRWV_ENCRYPT 1
#define WDCRWV_DECRYPT 2

/* Converts hexCount hex digits (either case; hexCount even) into hexCount / 2
 * bytes. Returns 0, or -1 (nothing written) for an odd count or a non-hex digit. */
typedef int (*CHexToBinFn)(unsigned char* bytesOut, const char* hexIn, int hexCount);
/* Writes 2 * count upper-case hex digits and a NUL. Returns 0. */
typedef int (*BinToCHexFn)(char* hexOut, const unsigned char* bytesIn, int count);
/* SHA-1 of length bytes into 20 bytes. Returns 0. */
typedef int (*SHA1Fn)(const unsigned char* dataIn, int length, unsigned char* digestOut);
/* Single DES, ECB, 8-byte key. Data whose length is not a multiple of 8 is
 * padded with 80 and then 00 bytes. Returns the number of bytes written (the
 * length rounded up to a multiple of 8), or 0 for a bad mode or length. */
typedef int (*SingleDESFn)(int mode, const unsigned char* key, int length,
                           const unsigned char* dataIn, unsigned char* dataOut);
/* Two-key triple DES (K1 K2 K1), ECB, 16-byte key, same padding and result. */
typedef int (*TripleDESFn)(int mode, const unsigned char* key, int length,
                           const unsigned char* dataIn, unsigned char* dataOut);
/* DES CBC MAC from the initial vector over the data padded with 80 00..;
 * writes the 8-byte final block (the MAC is its first 4 bytes). Returns 0. */
typedef int (*SingleMACFn)(const unsigned char* key, const unsigned char* iv, int length,
                           const unsigned char* dataIn, unsigned char* macOut);
/* Retail MAC with a 16-byte key: CBC under the left half, the final block
 * decrypted under the right half and encrypted under the left. Returns 0. */
typedef int (*TripleMACFn)(const unsigned char* key, const unsigned char* iv, int length,
                           const unsigned char* dataIn, unsigned char* macOut);

int CHexToBin(unsigned char* bytesOut, const char* hexIn, int hexCount);
int BinToCHex(char* hexOut, const unsigned char* bytesIn, int count);
int SHA1(const unsigned char* dataIn, int length, unsigned char* digestOut);
int SingleDES(int mode, const unsigned char* key, int length, const unsigned char* dataIn,
              unsigned char* dataOut);
int TripleDES(int mode, const unsigned char* key, int length, const unsigned char* dataIn,
              unsigned char* dataOut);
int SingleMAC(const unsigned char* key, const unsigned char* iv, int length,
              const unsigned char* dataIn, unsigned char* macOut);
int TripleMAC(const unsigned char* key, const unsigned char* iv, int length,
              const unsigned char* dataIn, unsigned char* macOut);

#ifdef __cplusplus
}
#endif

#endif /* SICARD_WDCRWV_H */
