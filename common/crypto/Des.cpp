#include "Des.h"

#include <algorithm>
#include <array>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace crypto {

namespace {

constexpr std::size_t kBlock = 8;
constexpr std::size_t kSingleKey = 8;
constexpr std::size_t kDoubleKey = 16;

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

// Key material as OpenSSL takes it, wiped when it goes out of scope. The
// default provider has no single DES, so an 8-byte key K runs as three-key
// triple DES with K K K, which gives the same result; a 16-byte key runs as
// two-key triple DES (K1 K2 K1).
class CipherKey {
public:
    explicit CipherKey(const Bytes& key)
    {
        if (key.size() == kSingleKey) {
            for (std::size_t part = 0; part < 3; ++part)
                std::copy(key.begin(), key.end(), material_.begin() + part * kSingleKey);
            size_ = 3 * kSingleKey;
        } else if (key.size() == kDoubleKey) {
            std::copy(key.begin(), key.end(), material_.begin());
            size_ = kDoubleKey;
        }
    }
    ~CipherKey() { OPENSSL_cleanse(material_.data(), material_.size()); }
    CipherKey(const CipherKey&) = delete;
    CipherKey& operator=(const CipherKey&) = delete;

    bool Valid() const { return size_ != 0; }
    const unsigned char* Data() const { return material_.data(); }

    const EVP_CIPHER* Cipher(bool chained) const
    {
        if (size_ == kDoubleKey)
            return chained ? EVP_des_ede_cbc() : EVP_des_ede_ecb();
        return chained ? EVP_des_ede3_cbc() : EVP_des_ede3_ecb();
    }

private:
    std::array<unsigned char, 3 * kSingleKey> material_{};
    std::size_t size_ = 0;
};

// Runs the cipher over whole blocks without padding: ECB when `iv` is null,
// CBC from `iv` otherwise. Empty on a bad key, partial blocks or a failure
// inside OpenSSL.
Bytes Run(const Bytes& key, const std::uint8_t* iv, const Bytes& data, bool encrypt)
{
    const CipherKey cipherKey(key);
    if (!cipherKey.Valid() || data.empty() || data.size() % kBlock != 0)
        return {};
    Context context(EVP_CIPHER_CTX_new());
    if (!context ||
        EVP_CipherInit_ex(context.get(), cipherKey.Cipher(iv != nullptr), nullptr,
                          cipherKey.Data(), iv, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1)
        return {};

    Bytes out(data.size() + kBlock);
    int written = 0;
    int finalWritten = 0;
    if (EVP_CipherUpdate(context.get(), out.data(), &written, data.data(),
                         static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), out.data() + written, &finalWritten) != 1)
        return {};
    out.resize(static_cast<std::size_t>(written + finalWritten));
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

}  // namespace crypto
