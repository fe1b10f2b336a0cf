#pragma once

#include <cstdint>

#include "CommandApdu.h"

namespace sim {

// The computations the protected commands share, on the card and in the
// PSAM alike:
// - the working key of a challenge R under a 16-byte key K: T = 3DES_K(R),
//   used as a single-DES key (the PSAM's key set-up leaves it, the card
//   derives it again to check);
// - the session key of a purchase and what its MAC1 covers;
// - DES MACs (8-byte key, CBC) and the 4 bytes the commands carry;
// - the constant-time comparison of every secret presented;
// - the TAC key of a purse, the two halves of its DTK XORed.
class SecureMessaging {
public:
    static constexpr std::size_t kMacBytes = 4;

    // 3DES_key(challenge); empty unless the key has 16 bytes and the
    // challenge 8.
    static Bytes WorkingKey(const Bytes& key, const Bytes& challenge);
    // The session key of a purchase: the card's purchase key (16 bytes)
    // encrypting the card's random (4 bytes), the purse's offline counter
    // (2 bytes) and the low two bytes of the PSAM's serial number (4 bytes);
    // empty for other sizes.
    static Bytes PurchaseSessionKey(const Bytes& cardKey, const Bytes& random,
                                    const Bytes& counter, const Bytes& serial);
    // What MAC1 of a purchase covers: the amounts (12 bytes), the
    // transaction type, the terminal number (6 bytes), the date and time.
    static Bytes Mac1Data(const Bytes& amounts, std::uint8_t type, const Bytes& terminal,
                          const Bytes& dateTime);
    // The first 4 bytes of the DES MAC over the padded data, zero initial value.
    static Bytes Mac(const Bytes& key, const Bytes& data);
    // The MAC a command of class 84 carries in its last 4 data bytes: over
    // CLA INS P1 P2 Lc (counting the MAC) and the data before the MAC.
    static Bytes CommandMac(const Bytes& key, const CommandApdu& apdu);
    // Whether the last 4 data bytes of the command are CommandMac.
    static bool CommandMacRight(const Bytes& key, const CommandApdu& apdu);
    // Whether a secret presented (a MAC, a cryptogram, a PIN, a code, a
    // key) equals the one expected, which must not be empty; in constant
    // time, so that the time taken tells nothing of how much of it matched.
    // Every such comparison of the engine goes through here.
    static bool SameSecret(const Bytes& expected, const Bytes& received);
    // The DES key of a TAC: the left half of the DTK XOR its right half.
    static Bytes TacKey(const Bytes& dtk);
};

}  // namespace sim
