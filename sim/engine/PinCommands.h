#pragma once

#include "CommandTable.h"

namespace sim {

// The PIN commands of the user cards beyond VERIFY; each acts on the PIN
// VERIFY would find first (the nearest key file from the current directory
// up to the MF):
// - CHANGE PIN 80 5E 01 00 Lc + old PIN || FF || new PIN (1 to 6 bytes):
//   the old PIN is presented (a wrong one spends a try), then replaced.
// - PIN RELOAD 84 24 00 01 0C + E || MAC: a new PIN without the old one.
//   T = 3DES_IRK(R) with R the card's last 8-byte challenge and IRK the
//   nearest PIN-reload key; the MAC is the DES MAC under T over
//   84 24 00 01 0C || E, and E the PIN block (length, PIN, 80, 00...)
//   encrypted under T. The PIN's error counter starts afresh.
// - PIN UNBLOCK 84 24 00 00 04 + MAC: the DES MAC over 84 24 00 00 04
//   under the key DES_R(3A7D5E19C2B84F60) (R as a single-DES key); the
//   PIN's error counter starts afresh.
// A wrong MAC answers 6988 and changes nothing; the challenge is used up
// by every attempt that reaches the MAC.
class PinCommands {
public:
    static void AddTo(CommandTable& table);

    // The constant whose encryption under the challenge is the unblock key.
    static const Bytes& UnblockConstant();
    // A PIN holds 1 to 6 bytes.
    static constexpr std::size_t kMaxPinBytes = 6;
};

}  // namespace sim
