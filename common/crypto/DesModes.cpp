// The purse-card padding, MACs and key diversification on top of the
// platform's DES and triple-DES block cipher (Des.cpp, DesWin32.cpp).
#include "Des.h"

#include <openssl/crypto.h>

namespace crypto {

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
    OPENSSL_cleanse(left.data(), left.size());
    OPENSSL_cleanse(right.data(), right.size());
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
    OPENSSL_cleanse(both.data(), both.size());
    return key;
}

}  // namespace crypto
