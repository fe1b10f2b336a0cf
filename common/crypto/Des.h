#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace crypto {

using Bytes = std::vector<std::uint8_t>;

// DES and two-key triple DES on OpenSSL's EVP interface, with the padding and
// MAC conventions of purse cards. A key of 8 bytes means single DES, a key of
// 16 bytes triple DES with K1 K2 K1. Every function returns an empty result
// for a key of another length or data that is not whole blocks where whole
// blocks are required.
class Des {
public:
    static constexpr std::size_t kBlock = 8;
    static constexpr std::size_t kSingleKey = 8;
    static constexpr std::size_t kDoubleKey = 16;

    // ECB over whole 8-byte blocks.
    static Bytes Encrypt(const Bytes& key, const Bytes& data);
    static Bytes Decrypt(const Bytes& key, const Bytes& data);
    // The CBC MAC of `data` (whole 8-byte blocks, no padding added) from an
    // 8-byte `iv`: the last block of its CBC encryption.
    static Bytes CbcMac(const Bytes& key, const Bytes& iv, const Bytes& data);

    // Appends 80, then 00 up to a multiple of 8 (always adds at least one byte).
    static Bytes Pad(const Bytes& data);

    // MAC over Pad(data), chained from `iv` (8 bytes, else an empty result):
    // with an 8-byte key a DES CBC MAC; with a 16-byte key the retail MAC
    // (CBC under the left half, the final block decrypted under the right
    // half and encrypted under the left). Returns the whole 8-byte final block.
    static Bytes Mac(const Bytes& key, const Bytes& iv, const Bytes& data);

    // One level of key diversification of a 16-byte key with an 8-byte
    // factor F: 3DES(F) || 3DES(NOT F); empty for other sizes.
    static Bytes Diversify(const Bytes& masterKey, const Bytes& factor);
};

}  // namespace crypto
