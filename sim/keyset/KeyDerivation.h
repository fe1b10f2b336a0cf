#pragma once

#include <vector>

#include "KeySet.h"

namespace keyset {

// The derivations of the simulated scheme, shared by every simulated device
// so that a key the security module hands out is the key a card holds.
class KeyDerivation {
public:
    // Diversification level by level: for each 8-byte factor F, the key K
    // becomes 3DES_K(F) || 3DES_K(NOT F); the result of one level is the key
    // of the next. No factor leaves the master key as it is.
    static Bytes Diversify(const Bytes& masterKey, const std::vector<Bytes>& factors);
    // A key delivered as 8 bytes is the left half of the 16-byte key.
    static Bytes Shorten(const Bytes& key, std::size_t length);
    // Process (session) key of a purse load: 3DES_DLK(card random 4 ||
    // online counter 2 || 80 00), 8 bytes, used as a single-DES key.
    static Bytes LoadSessionKey(const Bytes& dlk, const Bytes& processData);
    // Check value of a key: the first 4 bytes of 8 zero bytes encrypted
    // under it; an 8-byte key is taken as the 16-byte key key || 00 x 8.
    static Bytes CheckValue(const Bytes& key);
};

}  // namespace keyset
