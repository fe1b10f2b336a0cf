// The purse-card padding, MACs and key diversification on top of the
// platform's DES and triple-DES block cipher (Des.cpp, DesWin32.cpp).
#include "Des.h"

namespace crypto {

namespace {

constexpr std::size_t kBlock = 8;
constexpr std::size_t kSingleKey = 8;
constexpr std::size_t kDoubleKey = 16;

// Overwrites bytes the compiler might otherwise consider dead.
void Wipe(Bytes& bytes)
{
    volatile std::uint8_t* byte = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        byte[i] = 0;
}

// The last block of the CBC encryption of `data` (whole blocks) from `iv`,
// one block at a time; empty on a bad key.
Bytes CbcLastBlock(const Bytes& key, const Bytes& iv, const Bytes& data)
{
    Bytes chain = iv;
    for (std::size_t at = 0; at < data.size(); at += kBlock) {
        for (std::size_t i = 0; i < kBlock; ++i)
            chain[i] ^= data[at + i];
        chain = Des::Encrypt(key, chain);
        if (chain.size() != kBlock)
            return {};
    }
    return chain;
}

}  // namespace

Bytes Des::Pad(const Bytes& data)
{
    Bytes padded = data;
    padded.push_back(0x80);
    while (padded.size() % kBlock != 0)
        padded.push_back(0x00);
    return padded;
}

Bytes Des::Mac(const Bytes& key, const Bytes& iv, const Bytes& data)
{
    if (iv.size() != kBlock)
        return {};
    const Bytes padded = Pad(data);
    if (key.size() == kSingleKey)
        return CbcLastBlock(key, iv, padded);
    if (key.size() != kDoubleKey)
        return {};

    Bytes left(key.begin(), key.begin() + kSingleKey);
    Bytes right(key.begin() + kSingleKey, key.end());
    const Bytes mac = Encrypt(left, Decrypt(right, CbcLastBlock(left, iv, padded)));
    Wipe(left);
    Wipe(right);
    return mac;
}

Bytes Des::Diversify(const Bytes& masterKey, const Bytes& factor)
{
    if (masterKey.size() != kDoubleKey || factor.size() != kBlock)
        return {};
    Bytes inverted(factor.size());
    for (std::size_t i = 0; i < factor.size(); ++i)
        inverted[i] = static_cast<std::uint8_t>(~factor[i]);
    Bytes key = Encrypt(masterKey, factor);
    const Bytes right = Encrypt(masterKey, inverted);
    if (key.empty() || right.empty())
        return {};
    key.insert(key.end(), right.begin(), right.end());
    return key;
}

}  // namespace crypto
