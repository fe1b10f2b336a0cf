#pragma once

#include "CommandTable.h"

namespace sim {

// The purse commands of the user cards, on the purse of the current
// directory (the 11-byte purse file: balance 4, online counter 2, offline
// counter 2, overdraft limit 3) with the keys of that directory's key file:
// - GET BALANCE 80 5C 00 02 04: the balance.
// - INITIALIZE FOR LOAD 80 50 00 02 0B + key index, amount, terminal:
//   SESLK = 3DES_DLK(random 4 || online counter || 80 00); answers balance,
//   online counter, key version, algorithm, random, MAC1 = DES MAC under
//   SESLK over balance || amount || 31 || terminal.
// - CREDIT FOR LOAD 80 52 00 00 0B + date, time, MAC2 (DES MAC under SESLK
//   over amount || 31 || terminal || date || time): credits, counts, and
//   answers the TAC.
// - INITIALIZE FOR PURCHASE 80 50 01 02 13 + key index, amounts 1 to 3,
//   terminal: answers balance, overdraft limit, key version, algorithm,
//   5 zero bytes, offline counter, 2 zero bytes, random.
// - DEBIT FOR PURCHASE 80 54 01 00 0F + terminal serial, date, time, MAC1:
//   SESPK = 3DES_DPK(random || offline counter || low 2 bytes of the
//   serial); MAC1 = DES MAC under SESPK over the three amounts || 32 ||
//   terminal || date || time; debits amount 1, counts, and answers the TAC
//   and MAC2 (DES MAC under SESPK over amount 1).
// TACs: DES MAC under the DTK's halves XORed. Keys: the DLK or DPK whose
// identifier is the key index (Mingwah and CRET cards, which keep their
// purse keys under their own identifiers: the directory's key of that
// type when none has that identifier) and the directory's DTK; 9403 when
// missing. A wrong MAC 9302, a short balance 9401, a completion without
// its INITIALIZE 9406; every refusal leaves the purse as it was.
class PurseCommands {
public:
    static void AddTo(CommandTable& table);

    // The purse file of this directory, null when it has none.
    static CardFile* PurseOf(CardFile* df);

    static constexpr std::uint8_t kLoadType = 0x31;
    static constexpr std::uint8_t kPurchaseType = 0x32;
};

}  // namespace sim
