/*
 * Builds each oracle function from OpenSslDes calls. Diversify feeds each level's key into the
 * next level, one level per factor, and returns the key as given when there are no factors. Mac4
 * and ChainMac4 both cut a full 8-byte MAC to its first 4 bytes; ChainMac4 takes it from the last
 * block of an unpadded CBC encryption that starts from the given IV.
 */
#include "SchemeOracle.h"

#include "OpenSslDes.h"
#include "text/HexText.h"

namespace oracle {

sim::Bytes Diversify(const sim::Bytes& key, const std::vector<sim::Bytes>& factors)
{
    sim::Bytes current = key;
    for (const sim::Bytes& factor : factors)
        current = OpenSslDes::Diversify(current, factor);
    return current;
}

sim::Bytes WorkingKey(const sim::Bytes& key, const sim::Bytes& challenge)
{
    return OpenSslDes::Encrypt(key, challenge);
}

sim::Bytes Mac4(const sim::Bytes& key, const sim::Bytes& data)
{
    sim::Bytes mac = OpenSslDes::CbcMac(key, data);
    mac.resize(4);
    return mac;
}

sim::Bytes ChainMac4(const sim::Bytes& key, const sim::Bytes& iv, const sim::Bytes& blocks)
{
    sim::Bytes mac = OpenSslDes::EncryptCbc(key, iv, blocks);
    // Only the final 8-byte ciphertext block is kept, so `blocks` must hold at least one whole
    // block.
    mac.erase(mac.begin(), mac.end() - 8);
    mac.resize(4);
    return mac;
}

std::string HexOf(const sim::Bytes& bytes)
{
    return HexText::FromBytes(bytes);
}

}  // namespace oracle
