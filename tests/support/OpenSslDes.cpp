#include "OpenSslDes.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace OpenSslDes {

Bytes FromHex(const std::string& hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string ToHex(const Bytes& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::uint8_t byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

Bytes TripleDes(const Bytes& key16, const Bytes& data)
{
    if (key16.size() != 16 || data.size() % 8 != 0)
        throw std::invalid_argument("triple DES needs a 16-byte key and whole blocks");
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    Bytes out(data.size() + 8);
    int written = 0;
    int last = 0;
    EVP_EncryptInit_ex(context, EVP_des_ede_ecb(), nullptr, key16.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(context, 0);
    EVP_EncryptUpdate(context, out.data(), &written, data.data(), static_cast<int>(data.size()));
    EVP_EncryptFinal_ex(context, out.data() + written, &last);
    EVP_CIPHER_CTX_free(context);
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

Bytes Des(const Bytes& key8, const Bytes& data)
{
    Bytes doubled = key8;
    doubled.insert(doubled.end(), key8.begin(), key8.end());
    return TripleDes(doubled, data);
}

Bytes Pad(Bytes data)
{
    data.push_back(0x80);
    while (data.size() % 8 != 0)
        data.push_back(0x00);
    return data;
}

Bytes DesMac(const Bytes& key8, const Bytes& data)
{
    const Bytes padded = Pad(data);
    Bytes block(8, 0);
    for (std::size_t at = 0; at < padded.size(); at += 8) {
        for (std::size_t i = 0; i < 8; ++i)
            block[i] ^= padded[at + i];
        block = Des(key8, block);
    }
    return Bytes(block.begin(), block.begin() + 4);
}

}  // namespace OpenSslDes
