/*
 * Wraps crypto::Des for the scheme's key derivations. Diversify feeds each level's output in as
 * the next level's key, Shorten truncates, LoadSessionKey is a single encryption, and CheckValue
 * pads an 8-byte key before encrypting a zero block.
 */
#include "KeyDerivation.h"

#include <algorithm>

#include "crypto/Des.h"

namespace keyset {

Bytes KeyDerivation::Diversify(const Bytes& masterKey, const std::vector<Bytes>& factors)
{
    Bytes key = masterKey;
    for (const Bytes& factor : factors)
        key = crypto::Des::Diversify(key, factor);
    return key;
}

Bytes KeyDerivation::Shorten(const Bytes& key, std::size_t length)
{
    // std::min returns a key shorter than the requested length whole instead of reading past its
    // end.
    return Bytes(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(std::min(length, key.size())));
}

Bytes KeyDerivation::LoadSessionKey(const Bytes& dlk, const Bytes& processData)
{
    return crypto::Des::Encrypt(dlk, processData);
}

Bytes KeyDerivation::CheckValue(const Bytes& key)
{
    Bytes full = key;
    // Only an 8-byte key is padded; keys of any other length are encrypted under as they are.
    if (full.size() == 8)
        full.resize(16, 0x00);
    const Bytes block = crypto::Des::Encrypt(full, Bytes(8, 0x00));
    return block.size() < 4 ? Bytes() : Bytes(block.begin(), block.begin() + 4);
}

}  // namespace keyset
