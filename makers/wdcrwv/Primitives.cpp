// The primitives half of the Watchdata library stand-in: hex conversion, DES
// and two-key triple DES, the DES MACs and SHA-1. Every function checks its
// arguments first and writes nothing when it refuses them.
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "crypto/Des.h"
#include "text/HexText.h"

#include "Export.h"
#include "wdcrwv.h"

using crypto::Bytes;
using crypto::Des;

namespace {

constexpr int kFailed = -1;
constexpr std::size_t kBlock = 8;
constexpr std::size_t kSingleKey = 8;
constexpr std::size_t kDoubleKey = 16;
constexpr std::size_t kMacSize = 8;
constexpr unsigned kSha1Size = 20;
// Longest data the ciphers take: its length rounded up to whole blocks must
// still fit the int result.
constexpr int kLongestData = std::numeric_limits<int>::max() - 7;

// A copy of caller bytes (keys, clear data, results) that is wiped when it
// goes out of scope.
class Secret {
public:
    Secret() = default;
    Secret(const unsigned char* bytes, std::size_t count) : bytes_(bytes, bytes + count) {}
    explicit Secret(Bytes bytes) : bytes_(std::move(bytes)) {}
    ~Secret() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    const Bytes& operator*() const { return bytes_; }

private:
    Bytes bytes_;
};

// ECB encryption (mode 1) or decryption (mode 2) with a key of keySize
// bytes. Clear data that is not whole blocks is padded with 80 00.. before
// encryption; a ciphertext must be whole blocks. Returns the bytes written,
// 0 when refused.
int Crypt(int mode, const unsigned char* key, std::size_t keySize, int length,
          const unsigned char* dataIn, unsigned char* dataOut)
{
    if ((mode != WDCRWV_ENCRYPT && mode != WDCRWV_DECRYPT) || key == nullptr ||
        dataIn == nullptr || dataOut == nullptr || length <= 0 || length > kLongestData)
        return 0;
    const std::size_t count = static_cast<std::size_t>(length);
    if (mode == WDCRWV_DECRYPT && count % kBlock != 0)
        return 0;

    const Secret keyBytes(key, keySize);
    const Secret clear(count % kBlock == 0 ? Bytes(dataIn, dataIn + count)
                                           : Des::Pad(Bytes(dataIn, dataIn + count)));
    const Secret result(mode == WDCRWV_ENCRYPT ? Des::Encrypt(*keyBytes, *clear)
                                               : Des::Decrypt(*keyBytes, *clear));
    if ((*result).empty())
        return 0;
    std::memcpy(dataOut, (*result).data(), (*result).size());
    return static_cast<int>((*result).size());
}

// The MAC of Des::Mac with a key of keySize bytes; its whole 8-byte final
// block goes to macOut. Returns 0, or -1 when refused.
int Mac(const unsigned char* key, std::size_t keySize, const unsigned char* iv, int length,
        const unsigned char* dataIn, unsigned char* macOut)
{
    if (key == nullptr || iv == nullptr || dataIn == nullptr || macOut == nullptr || length < 0)
        return kFailed;
    const Secret keyBytes(key, keySize);
    const Secret data(dataIn, static_cast<std::size_t>(length));
    const Bytes mac = Des::Mac(*keyBytes, Bytes(iv, iv + kBlock), *data);
    if (mac.size() != kMacSize)
        return kFailed;
    std::memcpy(macOut, mac.data(), kMacSize);
    return 0;
}

}  // namespace

SICARD_MAKER_EXPORT int CHexToBin(unsigned char* bytesOut, const char* hexIn, int hexCount)
{
    if (bytesOut == nullptr || hexIn == nullptr || hexCount < 0)
        return kFailed;
    const std::size_t count = static_cast<std::size_t>(hexCount);
    // A text shorter than the count ends in a NUL, which is not a hex digit:
    // refused without reading past it.
    if (strnlen(hexIn, count) != count)
        return kFailed;
    auto bytes = HexText::ToBytes(std::string_view(hexIn, count));
    if (!bytes)
        return kFailed;
    const Secret result(std::move(*bytes));
    if (!(*result).empty())  // a count of 0 writes nothing
        std::memcpy(bytesOut, (*result).data(), (*result).size());
    return 0;
}

SICARD_MAKER_EXPORT int BinToCHex(char* hexOut, const unsigned char* bytesIn, int count)
{
    if (hexOut == nullptr || bytesIn == nullptr || count < 0)
        return kFailed;
    std::string text = HexText::FromBytes(bytesIn, static_cast<std::size_t>(count));
    std::memcpy(hexOut, text.c_str(), text.size() + 1);
    OPENSSL_cleanse(text.data(), text.size());
    return 0;
}

SICARD_MAKER_EXPORT int SHA1(const unsigned char* dataIn, int length, unsigned char* digestOut)
{
    if (dataIn == nullptr || digestOut == nullptr || length < 0)
        return kFailed;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    if (EVP_Digest(dataIn, static_cast<std::size_t>(length), digest, &digestSize, EVP_sha1(),
                   nullptr) != 1 ||
        digestSize != kSha1Size)
        return kFailed;
    std::memcpy(digestOut, digest, kSha1Size);
    return 0;
}

SICARD_MAKER_EXPORT int SingleDES(int mode, const unsigned char* key, int length,
                                const unsigned char* dataIn, unsigned char* dataOut)
{
    return Crypt(mode, key, kSingleKey, length, dataIn, dataOut);
}

SICARD_MAKER_EXPORT int TripleDES(int mode, const unsigned char* key, int length,
                                const unsigned char* dataIn, unsigned char* dataOut)
{
    return Crypt(mode, key, kDoubleKey, length, dataIn, dataOut);
}

SICARD_MAKER_EXPORT int SingleMAC(const unsigned char* key, const unsigned char* iv, int length,
                                const unsigned char* dataIn, unsigned char* macOut)
{
    return Mac(key, kSingleKey, iv, length, dataIn, macOut);
}

SICARD_MAKER_EXPORT int TripleMAC(const unsigned char* key, const unsigned char* iv, int length,
                                const unsigned char* dataIn, unsigned char* macOut)
{
    return Mac(key, kDoubleKey, iv, length, dataIn, macOut);
}
