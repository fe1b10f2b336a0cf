/*
 * Implements the raw:: DES operations on OpenSSL's EVP interface. Three ciphers are fetched once
 * into a function-local static that every call shares. Each operation makes its own context, and
 * Run re-initialises it for each step, so Mac chains a CBC pass and two ECB steps through one
 * context. Single DES runs as three-key EDE with the key repeated. Padding is off, so inputs must
 * be whole 8-byte blocks.
 */
#include "RawEvp.h"

#include <cstring>
#include <memory>
#include <vector>

#include <openssl/evp.h>

namespace raw {

namespace {

struct Fetched {
    EVP_CIPHER* ecb3 = EVP_CIPHER_fetch(nullptr, "DES-EDE3-ECB", nullptr);
    EVP_CIPHER* cbc3 = EVP_CIPHER_fetch(nullptr, "DES-EDE3-CBC", nullptr);
    EVP_CIPHER* ecb2 = EVP_CIPHER_fetch(nullptr, "DES-EDE-ECB", nullptr);
    ~Fetched()
    {
        EVP_CIPHER_free(ecb3);
        EVP_CIPHER_free(cbc3);
        EVP_CIPHER_free(ecb2);
    }
};

// Fetched on the first call and freed only at program exit.
const Fetched& Ciphers()
{
    static const Fetched fetched;
    return fetched;
}

struct Free {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, Free>;

// Single DES as K K K.
void Triple(const std::uint8_t* key, std::uint8_t (&out)[24])
{
    // With all three keys equal, encrypt-decrypt-encrypt reduces to one DES encryption.
    for (int i = 0; i < 3; ++i)
        std::memcpy(out + 8 * i, key, 8);
}

bool Run(EVP_CIPHER_CTX* context, const EVP_CIPHER* cipher, const std::uint8_t* key,
         const std::uint8_t* iv, int encrypt, const std::uint8_t* in, std::size_t length,
         std::uint8_t* out)
{
    int written = 0;
    // No final call follows: with padding off, the whole blocks of the input come out of the
    // update.
    return EVP_CipherInit_ex(context, cipher, nullptr, key, iv, encrypt) == 1 &&
           EVP_CIPHER_CTX_set_padding(context, 0) == 1 &&
           EVP_CipherUpdate(context, out, &written, in, static_cast<int>(length)) == 1;
}

}  // namespace

bool Encrypt(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* in,
             std::size_t length, std::uint8_t* out)
{
    Context context(EVP_CIPHER_CTX_new());
    if (keySize == 16)
        return Run(context.get(), Ciphers().ecb2, key, nullptr, 1, in, length, out);
    std::uint8_t tripled[24];
    Triple(key, tripled);
    return Run(context.get(), Ciphers().ecb3, tripled, nullptr, 1, in, length, out);
}

bool Mac(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* iv,
         const std::uint8_t* data, std::size_t length, std::uint8_t* mac)
{
    std::vector<std::uint8_t> padded(data, data + length);
    padded.push_back(0x80);
    // Example: 15 data bytes plus 0x80 make 16, already a block; 16 bytes make 17, rounded up to
    // 24.
    padded.resize((padded.size() + 7) / 8 * 8, 0x00);
    std::vector<std::uint8_t> chained(padded.size());
    Context context(EVP_CIPHER_CTX_new());
    std::uint8_t left[24];
    Triple(key, left);
    if (!Run(context.get(), Ciphers().cbc3, left, iv, 1, padded.data(), padded.size(),
             chained.data()))
        return false;
    // The last CBC block is the single-DES MAC; an 8-byte key stops here.
    std::memcpy(mac, chained.data() + chained.size() - 8, 8);
    if (keySize == 8)
        return true;
    std::uint8_t right[24];
    Triple(key + 8, right);
    std::uint8_t block[8];
    // For a 16-byte key the MAC is then decrypted under the right half and encrypted again under
    // the left.
    return Run(context.get(), Ciphers().ecb3, right, nullptr, 0, mac, 8, block) &&
           Run(context.get(), Ciphers().ecb3, left, nullptr, 1, block, 8, mac);
}

bool Diversify(const std::uint8_t* key, const std::uint8_t* factor, std::uint8_t* out)
{
    std::uint8_t both[16];
    for (int i = 0; i < 8; ++i) {
        both[i] = factor[i];
        both[8 + i] = static_cast<std::uint8_t>(~factor[i]);
    }
    Context context(EVP_CIPHER_CTX_new());
    return Run(context.get(), Ciphers().ecb2, key, nullptr, 1, both, sizeof both, out);
}

}  // namespace raw
