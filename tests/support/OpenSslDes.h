#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Independent DES computations for the tests, on OpenSSL's EVP (single DES
// as two-key triple DES with K || K). Bytes in and out as vectors; hex
// helpers in upper case.
namespace OpenSslDes {

using Bytes = std::vector<std::uint8_t>;

Bytes FromHex(const std::string& hex);
std::string ToHex(const Bytes& bytes);
// ECB over whole blocks.
Bytes Des(const Bytes& key8, const Bytes& data);
Bytes TripleDes(const Bytes& key16, const Bytes& data);
// Pads with 80 and then 00 bytes up to a multiple of 8 (always adding).
Bytes Pad(Bytes data);
// DES CBC MAC from a zero vector over the padded data: the 4-byte MAC.
Bytes DesMac(const Bytes& key8, const Bytes& data);

}  // namespace OpenSslDes
