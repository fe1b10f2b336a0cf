#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Independent DES computations for the tests, on OpenSSL's EVP and never on
// the card library's or the simulators' own DES code, which they check.
// Single DES runs as two-key triple DES with K || K. Bytes in and out as
// vectors; hex helpers in upper case. A key of the wrong length or data
// that is not whole blocks throws std::invalid_argument.
namespace OpenSslDes {

using Bytes = std::vector<std::uint8_t>;

Bytes FromHex(const std::string& hex);
std::string ToHex(const Bytes& bytes);
Bytes Concat(std::initializer_list<Bytes> parts);

// ECB over whole blocks.
Bytes Des(const Bytes& key8, const Bytes& data);
Bytes TripleDes(const Bytes& key16, const Bytes& data);
// ECB over whole blocks under either key: 8 bytes single DES, 16 bytes
// two-key triple DES.
Bytes Encrypt(const Bytes& key, const Bytes& data);
Bytes Decrypt(const Bytes& key, const Bytes& data);
// CBC from `iv` over whole blocks, under either key.
Bytes EncryptCbc(const Bytes& key, const Bytes& iv, const Bytes& data);

// Pads with 80 and then 00 bytes up to a multiple of 8 (always adding).
Bytes Pad(Bytes data);
// As Pad, but whole blocks stay as they are.
Bytes PadUnlessWhole(Bytes data);

// The CBC MAC from a zero vector over the padded data under either key:
// the whole last block.
Bytes CbcMac(const Bytes& key, const Bytes& data);
// DES CBC MAC from a zero vector over the padded data: the 4-byte MAC.
Bytes DesMac(const Bytes& key8, const Bytes& data);

// One diversification level: 3DES_K(F) || 3DES_K(NOT F) for an 8-byte factor.
Bytes Diversify(const Bytes& key16, const Bytes& factor);

}  // namespace OpenSslDes
