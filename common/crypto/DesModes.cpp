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
        return CbcMac(key, iv, padded);
    if (key.size() != kDoubleKey)
        return {};

    Bytes left(key.begin(), key.begin() + kSingleKey);
    Bytes right(key.begin() + kSingleKey, key.end());
    const Bytes mac = Encrypt(left, Decrypt(right, CbcMac(left, iv, padded)));
    Wipe(left);
    Wipe(right);
    return mac;
}

Bytes Des::Diversify(const Bytes& masterKey, const Bytes& factor)
{
    if (masterKey.size() != kDoubleKey || factor.size() != kBlock)
        return {};
    // F and NOT F as two ECB blocks: one pass gives both halves.
    Bytes both(factor);
    for (std::size_t i = 0; i < kBlock; ++i)
        both.push_back(static_cast<std::uint8_t>(~factor[i]));
    Bytes key = Encrypt(masterKey, both);
    Wipe(both);
    return key;
}

}  // namespace crypto
