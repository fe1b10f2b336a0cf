#pragma once

#include <cstdint>
#include <optional>

#include "CardKey.h"
#include "CommandTable.h"

namespace sim {

// The PSAM's computations. Its keys are master keys in the key files from
// the current directory up to the MF (normally the application DF01),
// addressed by a key usage and an index: the usage's low nibble names the
// kind of key (UsageKeyType), the index is the key's identifier.
//
// - BF DE P1 P2 Lc + factors || R (key set-up): P1 = key usage, whose high
//   nibble gives the number of diversification levels (0, 2, 4, 6 for 0 to
//   3 factors of 8 bytes), P2 = key index, R = the card's 8-byte challenge.
//   The key is diversified level by level with the factors into the card's
//   key K; the working key T = 3DES_K(R) is kept for the DES computations.
// - 80 FA 00 00 Lc + data: the data (whole blocks) encrypted under T.
// - 80 FA 05 00 Lc + IV || data: the DES MAC under T from IV over the data
//   as given (already padded); answers 4 bytes.
// - 80 70 01 00 24 + purchase data (MAC1 of a purchase): card random 4,
//   offline counter 2, amounts 1 to 3 (4 each), type 1, date and time 7,
//   key version 1, algorithm 1 (00), diversification data 8. The purchase
//   key DPK of that version, diversified once with the data, gives
//   SESPK = 3DES_DPK(random || counter || low 2 bytes of the terminal
//   serial); the serial (file 0017 of the application, 4 bytes) is
//   incremented first. MAC1 = DES MAC under SESPK over amounts || type ||
//   terminal number (file 0016) || date and time. Answers serial || MAC1.
// - 80 72 00 00 04 + MAC2: checks the card's MAC2, the DES MAC under the
//   last SESPK over amount 1 (9302 when wrong); one check per MAC1.
class PsamCommands {
public:
    static void AddTo(CommandTable& table);

    // Key usages, low nibble: 1 EXK, 2 DPK, 3 DTK, 5 PUK, 6 STK, 8 IRK,
    // A DLK; nullopt for the others.
    static std::optional<KeyType> UsageKeyType(std::uint8_t usage);
    // The usage nibble of a kind of key (0 for the PIN, which has none).
    static std::uint8_t KeyUsage(KeyType type);

    static constexpr std::uint16_t kTerminalFile = 0x0016;
    static constexpr std::uint16_t kSerialFile = 0x0017;
};

}  // namespace sim
