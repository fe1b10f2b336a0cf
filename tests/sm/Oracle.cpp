#include "Oracle.h"

#include <openssl/evp.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "SmSimulator.h"

namespace oracle {
namespace {

Bytes Cipher3(const Bytes& key16, const Bytes& data, bool encrypt)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    Bytes out(data.size() + 16);
    int written = 0;
    int last = 0;
    EVP_CipherInit_ex(context, EVP_des_ede_ecb(), nullptr, key16.data(), nullptr, encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(context, 0);
    EVP_CipherUpdate(context, out.data(), &written, data.data(), static_cast<int>(data.size()));
    EVP_CipherFinal_ex(context, out.data() + written, &last);
    EVP_CIPHER_CTX_free(context);
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

// Single DES as two-key triple DES with both halves equal.
Bytes Des1(const Bytes& key8, const Bytes& block, bool encrypt)
{
    Bytes doubled = key8;
    doubled.insert(doubled.end(), key8.begin(), key8.end());
    return Cipher3(doubled, block, encrypt);
}

// The key-set file read by plain text search, so that the oracle does not
// share the simulator's reader: the `length` characters of the string value
// of `field` that follows `anchor`.
std::string ValueAfter(const std::string& anchor, const std::string& field, std::size_t length)
{
    std::ifstream in(SmSimulator::KeySetPath());
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    const auto at = text.find(anchor);
    const std::string opening = "\"" + field + "\": \"";
    const auto value = at == std::string::npos ? at : text.find(opening, at);
    if (value == std::string::npos)
        throw std::runtime_error("not in the key set: " + anchor + " " + field);
    return text.substr(value + opening.size(), length);
}

}  // namespace

Bytes FromHex(const std::string& hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string ToHex(const Bytes& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::uint8_t b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

Bytes Encrypt3(const Bytes& key16, const Bytes& data) { return Cipher3(key16, data, true); }

Bytes RetailMac4(const Bytes& key16, const Bytes& data)
{
    Bytes padded = data;
    padded.push_back(0x80);
    while (padded.size() % 8 != 0)
        padded.push_back(0x00);
    const Bytes left(key16.begin(), key16.begin() + 8);
    const Bytes right(key16.begin() + 8, key16.end());
    Bytes chain(8, 0x00);
    for (std::size_t at = 0; at < padded.size(); at += 8) {
        for (std::size_t i = 0; i < 8; ++i)
            chain[i] ^= padded[at + i];
        chain = Des1(left, chain, true);
    }
    chain = Des1(left, Des1(right, chain, false), true);
    chain.resize(4);
    return chain;
}

Bytes Diversify(const Bytes& key16, const Bytes& factor)
{
    Bytes inverted = factor;
    for (std::uint8_t& b : inverted)
        b = static_cast<std::uint8_t>(~b);
    Bytes key = Encrypt3(key16, factor);
    const Bytes right = Encrypt3(key16, inverted);
    key.insert(key.end(), right.begin(), right.end());
    return key;
}

Bytes MasterKey(const std::string& index)
{
    return FromHex(ValueAfter("\"index\": \"" + index + "\"", "value", 32));
}

std::string DiversifiedKey(const std::string& index, const std::string& factor1,
                           const std::string& factor2, std::size_t bytes)
{
    Bytes key = Diversify(MasterKey(index), FromHex(factor1));
    if (!factor2.empty())
        key = Diversify(key, FromHex(factor2));
    key.resize(bytes);
    return ToHex(key);
}

Bytes Ik(char index)
{
    return FromHex(ValueAfter("\"keys\"", std::string(1, index), 32));
}

Bytes LinkKey()
{
    const std::string text = ValueAfter("{", "linkKey", 16);
    return Bytes(text.begin(), text.end());
}

}  // namespace oracle
