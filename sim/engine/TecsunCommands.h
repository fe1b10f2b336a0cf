#pragma once

#include "CommandTable.h"

namespace sim {

// The master-key write of TECSUN cards (COS 1.3) that the library composes
// itself: 80 D4 01 00 13 || 00 00 00 || the 16-byte key. The key becomes
// the external-authentication key 00 of the current directory's key file
// (usable at any state, replaced after an authentication, 15 tries,
// granting the issuer's security state); adding it needs the key file's add
// condition, replacing it the old key's change condition.
class TecsunCommands {
public:
    static void AddTo(CommandTable& table);
};

}  // namespace sim
