// crypto::Des on Windows CNG. Every key runs as three-key triple DES (an
// 8-byte key K as K K K, which equals single DES; a 16-byte key as K1 K2 K1),
// one block at a time in CNG's CBC mode from a zero initial value, which is
// the ECB of that block (CBC is the one triple-DES mode every CNG
// implementation has: Wine's lacks ECB). Padding and MACs: DesModes.cpp.
#include "Des.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <array>

namespace crypto {

namespace {

bool Succeeded(NTSTATUS status) { return status >= 0; }

// The scheme's 8- or 16-byte key as CNG's triple-DES key material, wiped
// when it goes out of scope. Each block gets a key object of its own, so no
// chaining state of an implementation's key object (Wine keeps one) can
// reach the next block.
class CipherKey {
public:
    explicit CipherKey(const Bytes& key)
    {
        if (key.size() == Des::kSingleKey) {
            for (std::size_t part = 0; part < 3; ++part)
                std::copy(key.begin(), key.end(), material_.begin() + part * Des::kSingleKey);
        } else if (key.size() == Des::kDoubleKey) {
            std::copy(key.begin(), key.end(), material_.begin());
            std::copy(key.begin(), key.begin() + Des::kSingleKey,
                      material_.begin() + Des::kDoubleKey);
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
        unsigned char out[Des::kBlock];
        unsigned char zero[Des::kBlock] = {};
        ULONG written = 0;
        const NTSTATUS status = encrypt ? BCryptEncrypt(key, block, Des::kBlock, nullptr, zero,
                                                        Des::kBlock, out, Des::kBlock, &written, 0)
                                        : BCryptDecrypt(key, block, Des::kBlock, nullptr, zero,
                                                        Des::kBlock, out, Des::kBlock, &written, 0);
        BCryptDestroyKey(key);
        if (!Succeeded(status) || written != Des::kBlock)
            return false;
        std::copy(out, out + Des::kBlock, block);
        SecureZeroMemory(out, sizeof out);
        return true;
    }

private:
    std::array<unsigned char, 3 * Des::kSingleKey> material_{};
    BCRYPT_ALG_HANDLE algorithm_ = nullptr;
};

// ECB over whole blocks; empty on a bad key, partial blocks or a failure
// inside CNG.
Bytes Run(const Bytes& key, const Bytes& data, bool encrypt)
{
    const CipherKey cipherKey(key);
    if (!cipherKey.Valid() || data.empty() || data.size() % Des::kBlock != 0)
        return {};
    Bytes out = data;
    for (std::size_t at = 0; at < out.size(); at += Des::kBlock)
        if (!cipherKey.Block(out.data() + at, encrypt))
            return {};
    return out;
}

}  // namespace

Bytes Des::Encrypt(const Bytes& key, const Bytes& data) { return Run(key, data, true); }

Bytes Des::Decrypt(const Bytes& key, const Bytes& data) { return Run(key, data, false); }

// CBC as chained ECB blocks: the system's triple DES keeps its own chaining
// state inside the key object, so each block runs on its own.
Bytes Des::CbcMac(const Bytes& key, const Bytes& iv, const Bytes& data)
{
    const CipherKey cipherKey(key);
    if (!cipherKey.Valid() || iv.size() != kBlock || data.empty() || data.size() % kBlock != 0)
        return {};
    Bytes chain = iv;
    for (std::size_t at = 0; at < data.size(); at += kBlock) {
        for (std::size_t i = 0; i < kBlock; ++i)
            chain[i] ^= data[at + i];
        if (!cipherKey.Block(chain.data(), true))
            return {};
    }
    return chain;
}

}  // namespace crypto
