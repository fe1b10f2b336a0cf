/*
 * Stand-in for the CRET COS library "CRET_COS": builders of the issuing
 * commands of CRET cards. Unlike the other COS libraries it takes bytes and
 * writes a byte batch: one byte N (the number of commands), then N times a
 * length byte L and L command bytes. The batch buffer holds 256 bytes
 * (CRET_BATCH_SIZE; 1000 for Create_ED). Each builder returns 0 after
 * writing its batch, or non-zero and writes nothing when an argument is
 * malformed or a pointer is null. A fid points to the 2 bytes of a file
 * identifier.
 *
 * Only the function-pointer types are declared, under names of their own:
 * several COS libraries export functions of the same names with other
 * arguments, and a program may include more than one of these headers.
 */
#ifndef SICARD_CRET_COS_H
#define SICARD_CRET_COS_H

#ifdef __cplusplus
extern "C" {
#endif

#define CRET_BATCH_SIZE 256
#define CRET_ED_BATCH_SIZE 1000

/* Erases the card and returns it to blank. */
typedef int (*CRET_Del_CardFn)(unsigned char* batch);
/* Creates the MF (kind 0), a DDF (1) or a DF (2): name is 16 bytes, the DF
 * name padded with FF; b0 is the master key's identifier (1F), b1 to b5 the
 * directory's attributes. */
typedef int (*CRET_Create_DFFn)(unsigned char kind, const unsigned char* fid,
                                const unsigned char* name, unsigned short size,
                                unsigned char b0, unsigned char b1, unsigned char b2,
                                unsigned char b3, unsigned char b4, unsigned char b5,
                                unsigned char* batch);
/* Creates an elementary file: type 3 directory records, 5 cyclic, 6 linear,
 * 7 variable records, 8 binary; p the number of records (binary: the size's
 * high byte), q the record length (binary: its low byte); option1 the short
 * file identifier; ukFlag 0 or 1. */
typedef int (*CRET_Create_EFFn)(unsigned char type, const unsigned char* fid,
                                unsigned char access1, unsigned short size,
                                unsigned char option1, unsigned char access2,
                                unsigned char access3, unsigned char ukFlag, unsigned char q,
                                unsigned char p, unsigned char access4, unsigned char* batch);
/* Creates the key file of a COS 1.1 directory, room for count keys. */
typedef int (*CRET_cret_create_keyFn)(const unsigned char* fid, unsigned char count,
                                      unsigned char* batch);
/* Creates the reset-information file: fid 2F01, format 1, 13 bytes of info. */
typedef int (*CRET_Create_ResetFn)(const unsigned char* fid, unsigned char format,
                                   const unsigned char* info, unsigned char* batch);
/* Creates the purse with the identifiers of its load, purchase, TAC and
 * DSK keys and its short file identifier. */
typedef int (*CRET_Create_EDFn)(const unsigned char* fid, unsigned char loadKey,
                                unsigned char purchaseKey, unsigned char tacKey,
                                unsigned char dsk, unsigned char sfi, unsigned char* batch);
/* Creates the PIN file: pinLength bytes of PIN in an 8-byte block padded
 * with FF, the error-counter limit (0-15), the state a verified PIN sets. */
typedef int (*CRET_cret_create_pinFn)(const unsigned char* fid, unsigned char pinLength,
                                      const unsigned char* pinBlock, unsigned char counter,
                                      unsigned char nextState, unsigned char* batch);
/* Fills block A (6 bytes: identifier, then the install command's header
 * 84 D4 01 00 Lc) and block B (7 bytes: the key's attributes, encrypted
 * with the key) for a key of keyLen (8 or 16) bytes. */
typedef int (*CRET_cret_get_key_attributesFn)(unsigned char keyId, unsigned char keyLen,
                                              unsigned char reserved, unsigned char version,
                                              unsigned char counter, unsigned char* blockA,
                                              unsigned char* blockB);
/* Installs a key: the encrypted block (7 + keyLen bytes padded to 8) and
 * its 4-byte MAC. */
typedef int (*CRET_cret_install_keyFn)(unsigned char keyLen, const unsigned char* encrypted,
                                       const unsigned char* mac, unsigned char* batch);
/* The 4-byte challenge for the transport key: 80 CC 00 00 04. */
typedef int (*CRET_cret_get_challenge0Fn)(unsigned char* batch);
/* Replace (84 C6 00 00) or check (84 C6 01 00) the transport key: the
 * 24-byte cryptogram and its 4-byte MAC. */
typedef int (*CRET_cret_update_transkeyFn)(const unsigned char* encrypted,
                                           const unsigned char* mac, unsigned char* batch);
typedef int (*CRET_cret_check_transkeyFn)(const unsigned char* encrypted,
                                          const unsigned char* mac, unsigned char* batch);

#ifdef __cplusplus
}
#endif

#endif /* SICARD_CRET_COS_H */
