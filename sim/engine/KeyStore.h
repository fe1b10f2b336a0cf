#pragma once

#include <cstdint>
#include <functional>

#include "CardKey.h"
#include "CardSession.h"

namespace sim {

// Writing keys into the key file of the current directory, with the
// checks every family shares.
class KeyStore {
public:
    // Adds the key, or replaces the key of the same type and identifier.
    // Status words: 6A82 no key file in the current directory; replacing:
    // 6982 when the old key's change condition is not met; adding: 6982
    // when the key file's add condition (its update condition) is not met,
    // 6A84 when the key file is full. Nothing changes on a refusal.
    static std::uint16_t Write(CardSession& session, CardKey key);

    // The external-authentication key (EXK) with this identifier in the key
    // file of the current directory; null when there is none.
    static CardKey* AuthenticationKey(CardSession& session, std::uint8_t id);

    // The first key of this type that `wanted` accepts, searched in the key
    // files from the current directory up to the MF; null when none.
    static CardKey* Nearest(CardSession& session, KeyType type,
                            const std::function<bool(const CardKey&)>& wanted);
};

}  // namespace sim
