/*
 * Stand-in for the Mingwah reader library Mwic_32. CPU cards and PSAMs are
 * reached through T=1 blocks: NAD (the slot), PCB, LEN, INF (the APDU) and
 * EDC (PCB XOR LEN XOR every INF byte); the answer block has the same frame,
 * its INF being the response data followed by SW1 SW2.
 *
 * Ports are numbered from 0 ("COM1") to 3 ("COM4"); slots are 0 (user card)
 * and 1 (PSAM). A handle greater than 0 identifies an open port. The 16-bit
 * results are 0 for success.
 */
#ifndef SICARD_MWIC_32_H
#define SICARD_MWIC_32_H

#include "mwic_32/memory4428.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the port; a handle greater than 0, or -1. The baud rate is accepted
 * and not needed by the devices behind the stand-in. */
typedef int (*ic_initFn)(int port, int baudRate);
/* Closes the port. */
typedef short (*ic_exitFn)(int handle);
/* *status = 1 when a card is in the user-card slot, 0 when not. */
typedef short (*get_statusFn)(int handle, short* status);
/* Resets the processor card in the slot: its answer to reset (at most 33
 * bytes) and length. Fails, writing nothing, for an empty slot and for a
 * card that gives no asynchronous answer to reset (a memory card). */
typedef short (*sam_slt_resetFn)(int handle, unsigned char slot, unsigned char* atrLength,
                                 unsigned char* atr);
/* Exchanges one T=1 block with the card in the slot. The command block's
 * LEN must match its length and its EDC must be right, or nothing is sent.
 * On success answer (at least 260 bytes) receives the answer block and
 * *responseLength the number of response-data bytes in it (its LEN less
 * the status word). */
typedef short (*sam_slt_protocolFn)(int handle, unsigned char slot, int blockLength,
                                    const unsigned char* block, unsigned char* responseLength,
                                    unsigned char* answer);
/* The reader's serial number and version as NUL-terminated texts, cut to
 * length - 1 characters. */
typedef short (*srd_snrFn)(int handle, int length, char* buffer);
typedef short (*srd_verFn)(int handle, int length, char* buffer);

int ic_init(int port, int baudRate);
short ic_exit(int handle);
short get_status(int handle, short* status);
short sam_slt_reset(int handle, unsigned char slot, unsigned char* atrLength, unsigned char* atr);
short sam_slt_protocol(int handle, unsigned char slot, int blockLength, const unsigned char* block,
                       unsigned char* responseLength, unsigned char* answer);
short srd_snr(int handle, int length, char* buffer);
short srd_ver(int handle, int length, char* buffer);

#ifdef __cplusplus
}
#endif

#endif /* SICARD_MWIC_32_H */
