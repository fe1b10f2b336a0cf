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

/* Every primitive checks its arguments first and writes nothing when it
 * refuses them: a null pointer, a negative count or length, or a mode other
 * than the two above. */

/* Converts hexCount hex digits (either case; hexCount even) into hexCount / 2
 * bytes. Returns 0, or -1 (nothing written) for an odd count or a non-hex
 * digit among the first hexCount characters; a NUL among them is refused
 * without reading past it. */
typedef int (*CHexToBinFn)(unsigned char* bytesOut, const char* hexIn, int hexCount);
/* Writes 2 * count upper-case hex digits and a NUL. Returns 0, or -1. */
typedef int (*BinToCHexFn)(char* hexOut, const unsigned char* bytesIn, int count);
/* SHA-1 of length bytes into 20 bytes. Returns 0, or -1. */
typedef int (*SHA1Fn)(const unsigned char* dataIn, int length, unsigned char* digestOut);
/* Single DES, ECB, 8-byte key. Data whose length is not a multiple of 8 is
 * padded with 80 and then 00 bytes before encryption (17 bytes give 24); data
 * already in whole blocks is not padded. Decryption takes whole blocks only.
 * Returns the number of bytes written (the length rounded up to a multiple of
 * 8), or 0 (nothing written) for a bad mode or pointer, a length of 0 or
 * less, or a ciphertext that is not whole blocks. */
typedef int (*SingleDESFn)(int mode, const unsigned char* key, int length,
                           const unsigned char* dataIn, unsigned char* dataOut);
/* Two-key triple DES (K1 K2 K1), ECB, 16-byte key, same padding and result. */
typedef int (*TripleDESFn)(int mode, const unsigned char* key, int length,
                           const unsigned char* dataIn, unsigned char* dataOut);
/* DES CBC MAC under an 8-byte key from the 8-byte initial vector over the
 * data padded with 80 00.. (always: data in whole blocks gains the block
 * 80 00 00 00 00 00 00 00); writes the 8-byte final block (the MAC is its
 * first 4 bytes). Returns 0, or -1 (nothing written). */
typedef int (*SingleMACFn)(const unsigned char* key, const unsigned char* iv, int length,
                           const unsigned char* dataIn, unsigned char* macOut);
/* Retail MAC with a 16-byte key, same padding and output: CBC under the left
 * half, the final block decrypted under the right half and encrypted under
 * the left. Returns 0, or -1 (nothing written). */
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

/* ---- Reader functions ------------------------------------------------
 * Ports are named "COM1" .. "COM4", "USB1", "USB2"; a handle greater than 0
 * identifies an open port. Card functions return status words: 0x9000
 * success, 0x6200 no card, 0x6201 answer to reset not understood, 0xFFFF
 * failure, any other value the card's own SW1 SW2. They address the slot
 * chosen with ICC_set_NAD: 0x12 the user card (after opening), 0x13 the PSAM.
 */

/* Opens the port; a handle greater than 0, or -1. Baud rate and parity are
 * accepted and not needed by the devices behind the stand-in. */
typedef int (*CT_openFn)(const char* portName, int baudRate, char parity);
/* Closes the port: 0, or -1 when it could not be closed. */
typedef int (*CT_closeFn)(int handle);
/* Resets the card in the selected slot: its answer to reset (at most 33
 * bytes) and length. A memory card answers with its reset bytes. */
typedef int (*ICC_resetFn)(int handle, unsigned char* atrLength, unsigned char* atr);
/* 0x9000 when a card is in the selected slot, 0x6200 when not. */
typedef int (*ICC_presentFn)(int handle);
/* Sends one APDU to the card in the selected slot; the result is its status
 * word, the response data (at most 255 bytes, without status word) goes to
 * response and its length to *responseLength. */
typedef int (*ICC_tsi_apiFn)(int handle, unsigned char length, const unsigned char* apdu,
                             unsigned char* responseLength, unsigned char* response);
/* Selects the slot: 0x12 user card, 0x13 PSAM; 0xFFFF for any other code. */
typedef int (*ICC_set_NADFn)(int handle, unsigned char nad);
/* Memory cards in the user-card slot (2-byte security code). MEM_Reset
 * powers the card and returns its reset bytes; MEM_read_bin reads length
 * bytes from byte address offset, MEM_read_bin_p the same from offset within
 * 256-byte page `page`; MEM_verify presents the code; MEM_change_pin presents
 * the old code and writes the new one. */
typedef int (*MEM_ResetFn)(int handle, unsigned char* answerLength, unsigned char* answer);
typedef int (*MEM_read_binFn)(int handle, int offset, int length, unsigned char* data);
typedef int (*MEM_read_bin_pFn)(int handle, int page, int offset, int length,
                                unsigned char* data);
typedef int (*MEM_verifyFn)(int handle, const unsigned char* code);
typedef int (*MEM_change_pinFn)(int handle, const unsigned char* oldCode,
                                const unsigned char* newCode);

int CT_open(const char* portName, int baudRate, char parity);
int CT_close(int handle);
int ICC_reset(int handle, unsigned char* atrLength, unsigned char* atr);
int ICC_present(int handle);
int ICC_tsi_api(int handle, unsigned char length, const unsigned char* apdu,
                unsigned char* responseLength, unsigned char* response);
int ICC_set_NAD(int handle, unsigned char nad);
int MEM_Reset(int handle, unsigned char* answerLength, unsigned char* answer);
int MEM_read_bin(int handle, int offset, int length, unsigned char* data);
int MEM_read_bin_p(int handle, int page, int offset, int length, unsigned char* data);
int MEM_verify(int handle, const unsigned char* code);
int MEM_change_pin(int handle, const unsigned char* oldCode, const unsigned char* newCode);

#ifdef __cplusplus
}
#endif

#endif /* SICARD_WDCRWV_H */
