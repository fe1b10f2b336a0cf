/*
 * Stand-in for the generic COS command-builder library "genecos": each
 * function checks its text arguments and writes one command string (count,
 * then length-prefixed APDUs, as hex text) into cmdOut, which must hold
 * 1000 characters. Result 0 when the string was built; any other result
 * means an argument was malformed and nothing was written.
 */
#ifndef SICARD_GENECOS_H
#define SICARD_GENECOS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Function-pointer types, one for each export declared below and with the same signature. */
typedef int (*Get_RandFn)(int length, char* cmdOut);
typedef int (*Veri_PINFn)(const char* pinId, const char* pin, char* cmdOut);
typedef int (*Ex_AuthFn)(const char* keyId, const char* cryptogram, char* cmdOut);
typedef int (*Inter_AuthFn)(const char* keyId, const char* data, char* cmdOut);
typedef int (*Select_FileFn)(const char* fileId, const char* dfName, char* cmdOut);
typedef int (*Read_BinaFn)(const char* position, const char* length, char* cmdOut);
typedef int (*Update_BinaFn)(const char* position, const char* data, char* cmdOut);
typedef int (*Read_RecFn)(const char* position, const char* length, char* cmdOut);
typedef int (*Update_RecFn)(const char* position, const char* data, char* cmdOut);
typedef int (*Card_BlockFn)(const char* mac, char* cmdOut);
typedef int (*App_BlockFn)(const char* mac, char* cmdOut);
typedef int (*Change_PINFn)(const char* oldPin, const char* newPin, char* cmdOut);
typedef int (*Reload_PINFn)(const char* pinBlock, const char* mac, char* cmdOut);
typedef int (*Init_LoadFn)(const char* keyIndex, const char* amount, const char* terminal,
                           char* cmdOut);
typedef int (*Credit_LoadFn)(const char* dateTime, const char* mac2, char* cmdOut);
typedef int (*Init_PurchaseFn)(const char* keyIndex, const char* amount1, const char* amount2,
                               const char* amount3, const char* terminal, char* cmdOut);
typedef int (*Debit_PurchaseFn)(const char* serial, const char* dateTime, const char* mac1,
                                char* cmdOut);
typedef int (*Get_BalanceFn)(const char* purseId, char* cmdOut);
typedef int (*Get_StartDayFn)(char* cmdOut);

/* Only a length of 4 or 8 is accepted; it becomes the Le of 00 84 00 00. */
int Get_Rand(int length, char* cmdOut);
int Veri_PIN(const char* pinId, const char* pin, char* cmdOut);
int Ex_Auth(const char* keyId, const char* cryptogram, char* cmdOut);
int Inter_Auth(const char* keyId, const char* data, char* cmdOut);
/* Exactly one of fileId and dfName must be non-null: a fileId of 4 hex digits selects by
   identifier (P1 00), a dfName of 2 to 32 hex digits selects by name (P1 04). */
int Select_File(const char* fileId, const char* dfName, char* cmdOut);
/* The position is 4 hex digits taken as P1 P2, and a length of 00 is refused. When P1's top bit is
   set, P1 must name a short file 1 to 30: "8310" reads file 3 from offset 10. */
int Read_Bina(const char* position, const char* length, char* cmdOut);
int Update_Bina(const char* position, const char* data, char* cmdOut);
/* The position is "rr" or "rrss": for "0304", P1 is record 03 and P2 is 04 << 3 | 04 = 24. A
   length of 00 is allowed here, unlike Read_Bina. */
int Read_Rec(const char* position, const char* length, char* cmdOut);
/* The data is hex text whose digits, with the 5 header bytes, must stay within the builder's
   maximum APDU length. */
int Update_Rec(const char* position, const char* data, char* cmdOut);
int Card_Block(const char* mac, char* cmdOut);
int App_Block(const char* mac, char* cmdOut);
/* Each PIN is 2 to 12 hex digits, and the command data is old PIN, a FF byte, then new PIN. */
int Change_PIN(const char* oldPin, const char* newPin, char* cmdOut);
int Reload_PIN(const char* pinBlock, const char* mac, char* cmdOut);
int Init_Load(const char* keyIndex, const char* amount, const char* terminal, char* cmdOut);
int Credit_Load(const char* dateTime, const char* mac2, char* cmdOut);
int Init_Purchase(const char* keyIndex, const char* amount1, const char* amount2,
                  const char* amount3, const char* terminal, char* cmdOut);
int Debit_Purchase(const char* serial, const char* dateTime, const char* mac1, char* cmdOut);
/* Only "01" or "02" is accepted, and it becomes P2. */
int Get_Balance(const char* purseId, char* cmdOut);
int Get_StartDay(char* cmdOut);

#ifdef __cplusplus
}
#endif

#endif /* SICARD_GENECOS_H */
