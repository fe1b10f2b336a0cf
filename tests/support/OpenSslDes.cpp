/*
 * Reference DES arithmetic on OpenSSL's EVP interface. Every cipher call goes through Cipher,
 * which doubles an 8-byte key, turns padding off and throws on bad sizes or any EVP failure. The
 * padding, the CBC MAC and diversification are built from these calls. CbcMac encrypts the padded
 * data in CBC mode from a zero vector and keeps the last block, and DesMac keeps the first 4 bytes
 * of that block.
 */
#include "OpenSslDes.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace OpenSslDes {
namespace {

// Two-key triple DES (an 8-byte key doubled) without padding: ECB, or CBC
// from `iv`.
Bytes Cipher(const Bytes& key, const Bytes& data, bool encrypt, const Bytes* iv = nullptr)
{
    if ((key.size() != 8 && key.size() != 16) || data.size() % 8 != 0 ||
        (iv != nullptr && iv->size() != 8))
        throw std::invalid_argument("DES needs an 8- or 16-byte key and whole blocks");
    Bytes full = key;
    if (key.size() == 8)
        full.insert(full.end(), key.begin(), key.end());
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // One spare block for Final, which writes nothing with padding off.
    Bytes out(data.size() + 8);
    int written = 0;
    int last = 0;
    // The && chain stops at the first failing step, and the context is freed either way before the
    // throw.
    const bool done =
        EVP_CipherInit_ex(context, iv ? EVP_des_ede_cbc() : EVP_des_ede_ecb(), nullptr,
                          full.data(), iv ? iv->data() : nullptr, encrypt ? 1 : 0) == 1 &&
        EVP_CIPHER_CTX_set_padding(context, 0) == 1 &&
        EVP_CipherUpdate(context, out.data(), &written, data.data(),
                         static_cast<int>(data.size())) == 1 &&
        EVP_CipherFinal_ex(context, out.data() + written, &last) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!done)
        throw std::runtime_error("OpenSSL's DES failed");
    // written + last equals data.size() here, e.g. 16 for two blocks.
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

}  // namespace

Bytes FromHex(const std::string& hex)
{
    Bytes bytes;
    // Reads digit pairs; an odd trailing digit is dropped, so "ABC" gives the single byte 0xAB.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string ToHex(const Bytes& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::uint8_t byte : bytes) {
        // High nibble first, so 0x3B becomes "3B".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Des(const Bytes& key8, const Bytes& data)
{
    if (key8.size() != 8)
        throw std::invalid_argument("single DES needs an 8-byte key");
    return Encrypt(key8, data);
}

Bytes TripleDes(const Bytes& key16, const Bytes& data)
{
    if (key16.size() != 16)
        throw std::invalid_argument("triple DES needs a 16-byte key");
    return Encrypt(key16, data);
}

Bytes Encrypt(const Bytes& key, const Bytes& data) { return Cipher(key, data, true); }

Bytes Decrypt(const Bytes& key, const Bytes& data) { return Cipher(key, data, false); }

Bytes EncryptCbc(const Bytes& key, const Bytes& iv, const Bytes& data)
{
    return Cipher(key, data, true, &iv);
}

Bytes Pad(Bytes data)
{
    // Always adds at least one byte: 5 bytes gain 80 00 00 to make 8, and 8 bytes become 16.
    data.push_back(0x80);
    while (data.size() % 8 != 0)
        data.push_back(0x00);
    return data;
}

Bytes PadUnlessWhole(Bytes data)
{
    // Empty data counts as whole blocks and stays empty.
    return data.size() % 8 == 0 ? data : Pad(std::move(data));
}

Bytes CbcMac(const Bytes& key, const Bytes& data)
{
    // Five bytes pad to one block, so the MAC is that block encrypted alone, since the zero vector
    // makes the first CBC block plain ECB.
    const Bytes chained = EncryptCbc(key, Bytes(8, 0x00), Pad(data));
    return Bytes(chained.end() - 8, chained.end());
}

Bytes DesMac(const Bytes& key8, const Bytes& data)
{
    if (key8.size() != 8)
        throw std::invalid_argument("a DES MAC needs an 8-byte key");
    Bytes mac = CbcMac(key8, data);
    // Keeps the leftmost 4 of the 8 bytes.
    mac.resize(4);
    return mac;
}

Bytes Diversify(const Bytes& key16, const Bytes& factor)
{
    // TripleDes throws unless the factor is whole blocks. An 8-byte factor yields a 16-byte key
    // from the two halves.
    Bytes inverted = factor;
    for (std::uint8_t& byte : inverted)
        byte = static_cast<std::uint8_t>(~byte);
    return Concat({TripleDes(key16, factor), TripleDes(key16, inverted)});
}

}  // namespace OpenSslDes
