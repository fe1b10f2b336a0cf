#pragma once

#include "CommandTable.h"

namespace sim {

// The commands of CRET cards (COS 1.1 and 1.2) that the library composes
// itself around key installation:
// - GET CHALLENGE 80 CC 00 00 04: 4 random bytes for the secure commands;
// - 84 C6 00 00 1C (master-key replacement) and 84 C6 01 00 1C (transport-key
//   check), data E (24) || MAC (4), Le 04. The card derives the session key
//   S = 3DES(challenge || 00 00 00 00) under the CRET initial key (P1 00) or
//   under its transport key (P1 01), checks the MAC (DES MAC under S, zero
//   initial value, over 84 C6 P1 P2 1C || E; 6988 when wrong) and decrypts
//   E to 10 || K || 80 00 ... (6A80 otherwise). P1 00 makes K the transport
//   key; P1 01 requires K to be the transport key (6988 otherwise) and
//   grants the issuer's security state. Both answer the key's check value
//   (4 bytes) and use the challenge up.
class CretCommands {
public:
    static void AddTo(CommandTable& table);

    // The key every CRET card derives master-key replacement sessions from.
    static const Bytes& InitialKey();
};

}  // namespace sim
