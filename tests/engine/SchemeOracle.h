#pragma once

#include <string>
#include <vector>

#include "IssuingCard.h"

// The scheme's derivations as a terminal or an issuer computes them, on
// OpenSSL's DES (OpenSslDes), to check the PSAM and the cards. Keys of 8
// bytes are single DES, keys of 16 bytes two-key triple DES.
namespace oracle {
// One level per factor: 3DES_K(F) || 3DES_K(NOT F).
sim::Bytes Diversify(const sim::Bytes& key, const std::vector<sim::Bytes>& factors);
// T = 3DES_K(R).
sim::Bytes WorkingKey(const sim::Bytes& key, const sim::Bytes& challenge);
// The first 4 bytes of the CBC MAC over the padded data (zero initial value).
sim::Bytes Mac4(const sim::Bytes& key, const sim::Bytes& data);
// CBC MAC from `iv` over whole blocks, no padding; first 4 bytes.
sim::Bytes ChainMac4(const sim::Bytes& key, const sim::Bytes& iv, const sim::Bytes& blocks);
std::string HexOf(const sim::Bytes& bytes);
}  // namespace oracle
