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
    CipherKey(const std::uint8_t* key, std::size_t size)
    {
        if (size == Des::kSingleKey) {
            for (std::size_t part = 0; part < 3; ++part)
                std::copy(key, key + size, material_.begin() + part * Des::kSingleKey);
            size_ = 3 * Des::kSingleKey;
        } else if (size == Des::kDoubleKey) {
            std::copy(key, key + size, material_.begin());
            size_ = Des::kDoubleKey;
        }
    }
    explicit CipherKey(const Bytes& key) : CipherKey(key.data(), key.size()) {}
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

// Runs the cipher in `context` over whole blocks without padding: ECB when
// `iv` is null, CBC from `iv` otherwise; writes data.size() bytes to `out`.
// False on a bad key, partial blocks or a failure inside OpenSSL.
bool Run(EVP_CIPHER_CTX* context, const CipherKey& key, const std::uint8_t* iv,
         const std::uint8_t* data, std::size_t size, std::uint8_t* out, bool encrypt)
{
    if (context == nullptr || !key.Valid() || key.Cipher(iv != nullptr) == nullptr || size == 0 ||
        size % Des::kBlock != 0)
        return false;
    int written = 0;
    int finalWritten = 0;
    return EVP_CipherInit_ex(context, key.Cipher(iv != nullptr), nullptr, key.Data(), iv,
                             encrypt ? 1 : 0) == 1 &&
           EVP_CIPHER_CTX_set_padding(context, 0) == 1 &&
           EVP_CipherUpdate(context, out, &written, data, static_cast<int>(size)) == 1 &&
           EVP_CipherFinal_ex(context, out + written, &finalWritten) == 1 &&
           static_cast<std::size_t>(written + finalWritten) == size;
}

// One ECB or CBC pass over `data` in a context of its own; empty on failure.
Bytes Run(const Bytes& key, const std::uint8_t* iv, const Bytes& data, bool encrypt)
{
    const CipherKey cipherKey(key);
    Bytes out(data.size());
    Context context(EVP_CIPHER_CTX_new());
    if (!Run(context.get(), cipherKey, iv, data.data(), data.size(), out.data(), encrypt))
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
