#include "SchemeOracle.h"

#include "text/HexText.h"

namespace oracle {

sim::Bytes Diversify(const sim::Bytes& key, const std::vector<sim::Bytes>& factors)
{
    sim::Bytes current = key;
    for (const sim::Bytes& factor : factors) {
        sim::Bytes inverted = factor;
        for (auto& b : inverted) {
            b = std::uint8_t(~b);
        }
        current = Concat({Encrypt(current, factor), Encrypt(current, inverted)});
    }
    return current;
}

sim::Bytes WorkingKey(const sim::Bytes& key, const sim::Bytes& challenge)
{
    return Encrypt(key, challenge);
}

sim::Bytes Mac4(const sim::Bytes& key, const sim::Bytes& data)
{
    sim::Bytes mac = DesMac(key, data);
    mac.resize(4);
    return mac;
}

sim::Bytes ChainMac4(const sim::Bytes& key, const sim::Bytes& iv, const sim::Bytes& blocks)
{
    sim::Bytes chain = iv;
    for (std::size_t at = 0; at + 8 <= blocks.size(); at += 8) {
        for (std::size_t i = 0; i < 8; ++i) {
            chain[i] ^= blocks[at + i];
        }
        chain = Encrypt(key, chain);
    }
    chain.resize(4);
    return chain;
}

sim::Bytes Concat(std::initializer_list<sim::Bytes> parts)
{
    sim::Bytes out;
    for (const sim::Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

std::string HexOf(const sim::Bytes& bytes)
{
    return HexText::FromBytes(bytes);
}

}  // namespace oracle
