/*
 * Stand-in for the TECSUN reader library Hnic32: CPU-card functions that
 * take whole APDUs and return status words, and memory-card functions with
 * the same names and arguments as the Mingwah library's.
 *
 * Ports are numbered 1 to 4 ("COM1" .. "COM4"); sockets are 0 (user card)
 * and 1 (PSAM). A handle greater than 0 identifies an open port.
 */
#ifndef SICARD_HNIC32_H
#define SICARD_HNIC32_H

#include "mwic_32/memory4428.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the port; a handle greater than 0, or -1. */
typedef int (*com_openFn)(int port);
/* Closes the port; 0, or -1 for an unknown handle or a failed close. */
typedef int (*com_closeFn)(int handle);
/* Resets the card in the selected socket: 0 with the answer to reset (at
 * most 33 bytes) and its length; 1 for an empty socket, -1 for a failure. */
typedef int (*cpu_resetFn)(int handle, unsigned char* atrLength, unsigned char* atr);
/* 0 when a card is in the selected socket, 1 when not, -1 for a failure. */
typedef int (*icc_testcardFn)(int handle);
/* Sends one APDU to the card in the selected socket. The low 16 bits of the
 * result are the status word SW1 SW2 (0xFFFF when the card did not answer);
 * the response data, without status word, goes to response (256 bytes) and
 * its length to *responseLength. */
typedef int (*cpu_accessFn)(int handle, unsigned char length, const unsigned char* apdu,
                            unsigned int* responseLength, unsigned char* response);
/* Selects socket 0 or 1; 0, or -1 for another socket or an unknown handle. */
typedef int (*cpu_selsocketFn)(int handle, int socket);

int com_open(int port);
int com_close(int handle);
int cpu_reset(int handle, unsigned char* atrLength, unsigned char* atr);
int icc_testcard(int handle);
int cpu_access(int handle, unsigned char length, const unsigned char* apdu,
               unsigned int* responseLength, unsigned char* response);
int cpu_selsocket(int handle, int socket);

#ifdef __cplusplus
}
#endif

#endif /* SICARD_HNIC32_H */
