#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The scheme's derivations computed straight on OpenSSL, independently of
// the simulator and the library, to check the keys both agree on.
namespace oracle {

using Bytes = std::vector<std::uint8_t>;

Bytes FromHex(const std::string& hex);
std::string ToHex(const Bytes& bytes);
// Two-key triple DES, ECB, whole blocks.
Bytes Encrypt3(const Bytes& key16, const Bytes& data);
// Retail MAC over the data padded with 80 00..: first 4 bytes.
Bytes RetailMac4(const Bytes& key16, const Bytes& data);
// One diversification level: 3DES(F) || 3DES(NOT F).
Bytes Diversify(const Bytes& key16, const Bytes& factor);
// The 16-byte master key of an index in the source tree's key set.
Bytes MasterKey(const std::string& index);
// The key the scheme gives for master key `index` and the factors (hex; an
// empty second factor for one level), cut to `bytes` bytes, as hex.
std::string DiversifiedKey(const std::string& index, const std::string& factor1,
                           const std::string& factor2, std::size_t bytes);
// The clear IK of an index character in the source tree's key set.
Bytes Ik(char index);
// The link key as 16 bytes.
Bytes LinkKey();

}  // namespace oracle
