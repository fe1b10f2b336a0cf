#include "Des.h"

#include <algorithm>
#include <array>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace crypto {

namespace {

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

// The four ciphers, fetched from the default provider once: a fetch per
// call (what the EVP_des_* handles do inside every initialisation) would
// cost more than the encryption of a few blocks.
class Ciphers {
public:
    static const EVP_CIPHER* Get(bool doubleKey, bool chained)
    {
        static const Ciphers fetched;
        return fetched.ciphers_[(doubleKey ? 2 : 0) + (chained ? 1 : 0)];
    }
    ~Ciphers()
    {
        for (EVP_CIPHER* cipher : ciphers_)
            EVP_CIPHER_free(cipher);
    }
    Ciphers(const Ciphers&) = delete;
    Ciphers& operator=(const Ciphers&) = delete;

private:
    Ciphers()
        : ciphers_{EVP_CIPHER_fetch(nullptr, "DES-EDE3-ECB", nullptr),
                   EVP_CIPHER_fetch(nullptr, "DES-EDE3-CBC", nullptr),
                   EVP_CIPHER_fetch(nullptr, "DES-EDE-ECB", nullptr),
                   EVP_CIPHER_fetch(nullptr, "DES-EDE-CBC", nullptr)}
    {
    }

    std::array<EVP_CIPHER*, 4> ciphers_;
};

// Key material as OpenSSL takes it, wiped when it goes out of scope. The
// default provider has no single DES, so an 8-byte key K runs as three-key
// triple DES with K K K, which gives the same result; a 16-byte key runs as
// two-key triple DES (K1 K2 K1).
class CipherKey {
public:
    explicit CipherKey(const Bytes& key)
    {
        if (key.size() == Des::kSingleKey) {
            for (std::size_t part = 0; part < 3; ++part)
                std::copy(key.begin(), key.end(), material_.begin() + part * Des::kSingleKey);
            size_ = 3 * Des::kSingleKey;
        } else if (key.size() == Des::kDoubleKey) {
            std::copy(key.begin(), key.end(), material_.begin());
            size_ = Des::kDoubleKey;
        }
    }
    ~CipherKey() { OPENSSL_cleanse(material_.data(), material_.size()); }
    CipherKey(const CipherKey&) = delete;
    CipherKey& operator=(const CipherKey&) = delete;

    bool Valid() const { return size_ != 0; }
    const unsigned char* Data() const { return material_.data(); }
    const EVP_CIPHER* Cipher(bool chained) const
    {
        return Ciphers::Get(size_ == Des::kDoubleKey, chained);
    }

private:
    std::array<unsigned char, 3 * Des::kSingleKey> material_{};
    std::size_t size_ = 0;
};

// One ECB pass over whole blocks of `data` when `iv` is null, a CBC pass
// from `iv` otherwise, without padding, in a context of its own; empty on a
// bad key, partial blocks or a failure inside OpenSSL.
Bytes Run(const Bytes& key, const std::uint8_t* iv, const Bytes& data, bool encrypt)
{
    const CipherKey cipherKey(key);
    const EVP_CIPHER* cipher = cipherKey.Valid() ? cipherKey.Cipher(iv != nullptr) : nullptr;
    if (cipher == nullptr || data.empty() || data.size() % Des::kBlock != 0)
        return {};
    Context context(EVP_CIPHER_CTX_new());
    Bytes out(data.size());
    const int direction = encrypt ? 1 : 0;
    int written = 0;
    int finalWritten = 0;
    if (context == nullptr ||
        EVP_CipherInit_ex(context.get(), cipher, nullptr, cipherKey.Data(), iv, direction) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
        EVP_CipherUpdate(context.get(), out.data(), &written, data.data(),
                         static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), out.data() + written, &finalWritten) != 1 ||
        static_cast<std::size_t>(written + finalWritten) != data.size())
        return {};
    return out;
}

}  // namespace

Bytes Des::Encrypt(const Bytes& key, const Bytes& data)
{
    return Run(key, nullptr, data, true);
}

Bytes Des::Decrypt(const Bytes& key, const Bytes& data)
{
    return Run(key, nullptr, data, false);
}

Bytes Des::CbcMac(const Bytes& key, const Bytes& iv, const Bytes& data)
{
    if (iv.size() != kBlock)
        return {};
    Bytes chained = Run(key, iv.data(), data, true);
    if (chained.empty())
        return {};
    Bytes last(chained.end() - kBlock, chained.end());
    OPENSSL_cleanse(chained.data(), chained.size());
    return last;
}

}  // namespace crypto
