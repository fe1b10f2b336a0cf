#pragma once

#include <cstddef>
#include <cstdint>

// The purse-card DES operations done directly on OpenSSL's EVP interface,
// as a program would write them by hand: ciphers fetched once, one context
// for the steps of one operation, caller-owned buffers. The yardstick of
// the project's own primitives.
namespace raw {

// ECB over whole blocks; an 8-byte key is single DES (as K K K), a 16-byte
// key two-key triple DES. Returns false on a failure inside OpenSSL.
bool Encrypt(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* in,
             std::size_t length, std::uint8_t* out);
// The MAC over data padded with 80 00..: DES CBC MAC for an 8-byte key,
// the retail MAC for a 16-byte key; 8 bytes to `mac`.
bool Mac(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* iv,
         const std::uint8_t* data, std::size_t length, std::uint8_t* mac);
// 3DES(F) || 3DES(NOT F) under a 16-byte key.
bool Diversify(const std::uint8_t* key, const std::uint8_t* factor, std::uint8_t* out);

}  // namespace raw
