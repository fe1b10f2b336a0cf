// crypto::Des on Windows CNG. Every key runs as three-key triple DES (an
// 8-byte key K as K K K, which equals single DES; a 16-byte key as K1 K2 K1),
// one block at a time in CNG's CBC mode from a zero initial value, which is
// the ECB of that block; the chaining of CBC MACs is done here. CBC is the
// one triple-DES mode every CNG implementation has (Wine's lacks ECB).
#include "Des.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <array>

namespace crypto {

namespace {

constexpr std::size_t kBlock = 8;
constexpr std::size_t kSingleKey = 8;
constexpr std::size_t kDoubleKey = 16;

bool Succeeded(NTSTATUS status) { return status >= 0; }

// The scheme's 8- or 16-byte key as CNG's triple-DES key material, wiped
// when it goes out of scope. Each block gets a key object of its own, so no
// chaining state of an implementation's key object (Wine keeps one) can
// reach the next block.
class CipherKey {
public:
    explicit CipherKey(const Bytes& key)
    {
        if (key.size() == kSingleKey) {
            for (std::size_t part = 0; part < 3; ++part)
                std::copy(key.begin(), key.end(), material_.begin() + part * kSingleKey);
        } else if (key.size() == kDoubleKey) {
            std::copy(key.begin(), key.end(), material_.begin());
            std::copy(key.begin(), key.begin() + kSingleKey, material_.begin() + kDoubleKey);
        } else {
            return;
        }
        if (Succeeded(BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_3DES_ALGORITHM, nullptr, 0)) &&
            !Succeeded(BCryptSetProperty(algorithm_, BCRYPT_CHAINING_MODE,
                                         reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_CBC)),
                                         sizeof(BCRYPT_CHAIN_MODE_CBC), 0))) {
            BCryptCloseAlgorithmProvider(algorithm_, 0);
            algorithm_ = nullptr;
        }
    }
    ~CipherKey()
    {
        SecureZeroMemory(material_.data(), material_.size());
        if (algorithm_ != nullptr)
            BCryptCloseAlgorithmProvider(algorithm_, 0);
    }
    CipherKey(const CipherKey&) = delete;
    CipherKey& operator=(const CipherKey&) = delete;

    bool Valid() const { return algorithm_ != nullptr; }

    // One 8-byte block in place; false on a failure inside CNG.
    bool Block(unsigned char* block, bool encrypt) const
    {
        BCRYPT_KEY_HANDLE key = nullptr;
        if (!Succeeded(BCryptGenerateSymmetricKey(algorithm_, &key, nullptr, 0,
                                                  const_cast<unsigned char*>(material_.data()),
                                                  static_cast<ULONG>(material_.size()), 0)))
            return false;
        unsigned char out[kBlock];
        unsigned char zero[kBlock] = {};
        ULONG written = 0;
        const NTSTATUS status =
            encrypt ? BCryptEncrypt(key, block, kBlock, nullptr, zero, kBlock, out, kBlock, &written, 0)
                    : BCryptDecrypt(key, block, kBlock, nullptr, zero, kBlock, out, kBlock, &written, 0);
        BCryptDestroyKey(key);
        if (!Succeeded(status) || written != kBlock)
            return false;
        std::copy(out, out + kBlock, block);
        SecureZeroMemory(out, sizeof out);
        return true;
    }

private:
    std::array<unsigned char, 3 * kSingleKey> material_{};
    BCRYPT_ALG_HANDLE algorithm_ = nullptr;
};

// Runs the cipher over whole blocks: ECB when `iv` is null, CBC from `iv`
// otherwise. Empty on a bad key, partial blocks or a failure inside CNG.
Bytes Run(const Bytes& key, const std::uint8_t* iv, const Bytes& data, bool encrypt)
{
    const CipherKey cipherKey(key);
    if (!cipherKey.Valid() || data.empty() || data.size() % kBlock != 0)
        return {};
    Bytes out = data;
    std::array<unsigned char, kBlock> chain{};
    if (iv != nullptr)
        std::copy(iv, iv + kBlock, chain.begin());
    for (std::size_t at = 0; at < out.size(); at += kBlock) {
        unsigned char* block = out.data() + at;
        const std::array<unsigned char, kBlock> input{block[0], block[1], block[2], block[3],
                                                      block[4], block[5], block[6], block[7]};
        if (iv != nullptr && encrypt)
            for (std::size_t i = 0; i < kBlock; ++i)
                block[i] ^= chain[i];
        if (!cipherKey.Block(block, encrypt))
            return {};
        if (iv != nullptr && !encrypt)
            for (std::size_t i = 0; i < kBlock; ++i)
                block[i] ^= chain[i];
        if (iv != nullptr)
            std::copy(encrypt ? block : input.data(), (encrypt ? block : input.data()) + kBlock,
                      chain.begin());
    }
    return out;
}

Bytes CbcLastBlock(const Bytes& key, const Bytes& iv, const Bytes& data)
{
    const Bytes chained = Run(key, iv.data(), data, true);
    if (chained.size() < kBlock)
        return {};
    return Bytes(chained.end() - kBlock, chained.end());
}

}  // namespace

Bytes Des::Encrypt(const Bytes& key, const Bytes& data) { return Run(key, nullptr, data, true); }

Bytes Des::Decrypt(const Bytes& key, const Bytes& data) { return Run(key, nullptr, data, false); }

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
    SecureZeroMemory(left.data(), left.size());
    SecureZeroMemory(right.data(), right.size());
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
