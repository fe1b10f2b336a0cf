/*
 * Stand-in for the CRET reader library cr32. Answers to reset and APDU
 * responses travel as NUL-terminated upper-case hex text. The response text
 * of bmc_cpu_cmd is a 3-byte reader header (slot, 00, the number of bytes
 * that follow it), the response data, and SW1 SW2: at least 10 digits.
 *
 * Ports are numbered 1 ("COM1") to 4 ("COM4"); slots are 0 (user card) and
 * 1 (PSAM). A handle greater than 0 identifies an open port. The 16-bit
 * results are 0 for success.
 */
#ifndef SICARD_CR32_H
#define SICARD_CR32_H

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the port; a handle greater than 0, or -1. */
typedef int (*bmc_initFn)(unsigned char port, int baudRate);
typedef short (*bm_closeFn)(int handle);
/* Selects slot 0 or 1 for the later resets and exchanges. */
typedef short (*bmc_dev_selcardFn)(int handle, unsigned char slot);
/* Resets the card in the selected slot; atrText (at least 67 characters)
 * receives its answer to reset as hex text. */
typedef short (*bmc_cpu_resetFn)(int handle, char* atrText);
/* 0 when a card is in the selected slot, 1 when the slot is empty, -1 for
 * a failure. */
typedef short (*bmc_dev_testcardFn)(int handle);
/* Sends the APDU given as 2 * length hex digits (not terminated) to the card
 * in the selected slot; the two reserved arguments must be 0. responseText
 * (at least 1024 characters) receives the response text. */
typedef short (*bmc_cpu_cmdFn)(int handle, const char* apduText, unsigned char length,
                               int reserved1, int reserved2, char* responseText);

int bmc_init(unsigned char port, int baudRate);
short bm_close(int handle);
short bmc_dev_selcard(int handle, unsigned char slot);
short bmc_cpu_reset(int handle, char* atrText);
short bmc_dev_testcard(int handle);
short bmc_cpu_cmd(int handle, const char* apduText, unsigned char length, int reserved1,
                  int reserved2, char* responseText);

#ifdef __cplusplus
}
#endif

#endif /* SICARD_CR32_H */
