#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "AccessCondition.h"
#include "CommandApdu.h"

namespace sim {

// The kinds of key a key file holds, by the scheme's three-letter codes.
enum class KeyType { Exk, Pin, Puk, Stk, Irk, Dsk, Dtk, Dpk, Dlk };

// One key (or PIN) in a key file, with the attributes the card checks.
struct CardKey {
    KeyType type = KeyType::Pin;
    std::uint8_t id = 0;
    std::uint8_t version = 0;
    std::uint8_t algorithm = 0;
    AccessCondition usage;           // state needed to use the key
    AccessCondition change;          // state needed to replace it
    std::uint8_t nextState = 0;      // security state after a successful use
    std::uint8_t maxTries = 3;       // error counter limit (1..15; 0: failures not counted)
    std::uint8_t triesLeft = 3;      // 0 = blocked (when counted)
    Bytes value;

    bool Blocked() const { return maxTries != 0 && triesLeft == 0; }
    // A failed presentation: spends a try and gives the status word, 63Cx
    // with the tries left (6300 for a key whose failures are not counted).
    std::uint16_t SpendTry();
    // A successful presentation: the counter back to its limit; true when
    // that changed it.
    bool RestoreTries();

    static std::string_view TypeCode(KeyType type);
    static std::optional<KeyType> TypeFromCode(std::string_view code);
};

}  // namespace sim
