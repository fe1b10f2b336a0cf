#pragma once

#include <cstdint>

#include "CommandTable.h"

namespace sim {

// EXTERNAL AUTHENTICATE 00 82 00 P2 of the user cards: P2 the identifier
// of an external-authentication key in the current directory's key file
// (bit 8 may be set: a key of the current directory). The card checks the
// answer to its last challenge (used up by the attempt) in either form:
// - 8 bytes: the challenge (a 4-byte one followed by 4 zero bytes)
//   encrypted under the key;
// - 16 bytes E || R, or 17 bytes E || R || X: R the card's 8-byte
//   challenge, E = DES_T(R) with T = 3DES_K(R) (X, one byte, is carried
//   and not checked).
// Right: the key's error counter back to its limit and the security state
// of the directory set to the key's next state. Wrong: one try spent, 63Cx;
// a blocked key 6983. A blank card answers key 00 with its initial key while
// its MF holds no key 00.
class ExternalAuthentication {
public:
    static void AddTo(CommandTable& table);

    // The security state a card's initial (or CRET transport) key grants:
    // every condition F0 to FF that can be met.
    static constexpr std::uint8_t kIssuerState = 0x0F;
};

}  // namespace sim
