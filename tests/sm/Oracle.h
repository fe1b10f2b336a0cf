#pragma once

#include <cstddef>
#include <string>

#include "OpenSslDes.h"

// The scheme's keys computed from the source tree's key set straight on
// OpenSSL (OpenSslDes), independently of the simulator and the library, to
// check the keys both agree on.
namespace oracle {

using Bytes = OpenSslDes::Bytes;

// The 16-byte master key of an index in the key set.
Bytes MasterKey(const std::string& index);
// The key the scheme gives for master key `index` and the factors (hex; an
// empty second factor for one level), cut to `bytes` bytes, as hex.
std::string DiversifiedKey(const std::string& index, const std::string& factor1,
                           const std::string& factor2, std::size_t bytes);
// The clear IK of an index character in the key set.
Bytes Ik(char index);
// The link key as 16 bytes.
Bytes LinkKey();
// The IK of an index character as the link carries it: encrypted under the
// link key, as hex.
std::string IkUnderLinkKey(char index);

}  // namespace oracle
