// crypto::Des against vectors from the openssl command line and
// python3-cryptography (Vectors.h).
#include <gtest/gtest.h>

#include <string>

#include "Vectors.h"
#include "crypto/Des.h"
#include "text/HexText.h"

namespace {

using crypto::Bytes;
using crypto::Des;

// Checks crypto::Des against fixed vectors: single and double-length DES in both directions,
// 80-then-zeros padding, chained and retail MACs, and two-level key diversification. It also
// checks the sizes each function refuses, which it does by returning empty bytes. B turns a hex
// literal into bytes; a bad literal both fails the test and becomes empty bytes, so a typo is
// reported rather than crashing. H turns results back into hex for comparison.
Bytes B(std::string_view hex)
{
    auto bytes = HexText::ToBytes(hex);
    EXPECT_TRUE(bytes.has_value()) << hex;
    return bytes.value_or(Bytes());
}

std::string H(const Bytes& bytes)
{
    return HexText::FromBytes(bytes);
}

TEST(DesTest, SingleAndTripleDesBothWays)
{
    struct Case {
        const char* key;
        const char* clear;
        const char* cipher;
    };
    const Case cases[] = {
        {vectors::kDesKey, vectors::kDesClear, vectors::kDesCipher},
        {vectors::kTdesKey, vectors::kDesClear, vectors::kTdesCipher},
        {vectors::kDesKey, vectors::kOddPadded, vectors::kOddDesCipher},
        {vectors::kTdesKey, vectors::kOddPadded, vectors::kOddTdesCipher},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Each case runs both directions, so decrypting the cipher must give back the clear text
        // exactly, padding included for the odd vectors.
        EXPECT_EQ(H(Des::Encrypt(B(c.key), B(c.clear))), c.cipher);
        EXPECT_EQ(H(Des::Decrypt(B(c.key), B(c.cipher))), c.clear);
    }
}

TEST(DesTest, RefusesBadKeysAndPartialBlocks)
{
    const Bytes block = B("0123456789ABCDEF");
    // Keys of 8 and 16 bytes work above, while 0, 7, 9, 15 and even 24 bytes give empty output
    // from both directions.
    for (std::size_t keySize : {0u, 7u, 9u, 15u, 24u}) {
        EXPECT_TRUE(Des::Encrypt(Bytes(keySize, 0x11), block).empty()) << keySize;
        EXPECT_TRUE(Des::Decrypt(Bytes(keySize, 0x11), block).empty()) << keySize;
    }
    // Data must be whole 8-byte blocks: 7 bytes and 9 bytes both fail.
    EXPECT_TRUE(Des::Encrypt(B(vectors::kDesKey), B("0123456789ABCD")).empty());
    EXPECT_TRUE(Des::Decrypt(B(vectors::kTdesKey), B("0123456789ABCDEF00")).empty());
}

TEST(DesTest, PadAlwaysAddsEightyThenZeros)
{
    // Padding is added even to empty input or to a full block, so an 8-byte block grows to 16.
    EXPECT_EQ(H(Des::Pad(Bytes())), "8000000000000000");
    EXPECT_EQ(H(Des::Pad(B("11223344556677"))), "1122334455667780");
    EXPECT_EQ(H(Des::Pad(B("1122334455667788"))), "11223344556677888000000000000000");
    EXPECT_EQ(H(Des::Pad(B(vectors::kOddClear))), vectors::kOddPadded);
}

TEST(DesTest, SingleDesMacChainsFromTheInitialValue)
{
    for (const vectors::MacCase& c : vectors::kDesMacs) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(H(Des::Mac(B(vectors::kDesKey), B(c.iv), B(c.data))), c.mac);
    }
}

TEST(DesTest, RetailMacWithADoubleLengthKey)
{
    const vectors::MacCase& c = vectors::kRetailMac;
    EXPECT_EQ(H(Des::Mac(B(vectors::kTdesKey), B(c.iv), B(c.data))), c.mac);

    const std::string text = vectors::kPublishedData;
    // The published data is taken as its characters' bytes, not as hex, with an 8-byte initial
    // value of zeros.
    EXPECT_EQ(H(Des::Mac(B(vectors::kPublishedKey), Bytes(8, 0x00), Bytes(text.begin(), text.end()))),
              vectors::kPublishedMac);
}

TEST(DesTest, MacRefusesBadKeyOrInitialValue)
{
    // A 12-byte key fails, as do initial values of 4 or 0 bytes.
    EXPECT_TRUE(Des::Mac(Bytes(12, 0x11), Bytes(8, 0x00), B("11")).empty());
    EXPECT_TRUE(Des::Mac(B(vectors::kDesKey), Bytes(4, 0x00), B("11")).empty());
    EXPECT_TRUE(Des::Mac(B(vectors::kTdesKey), Bytes(), B("11")).empty());
}

TEST(DesTest, DiversifyLevelByLevel)
{
    // The first result serves as the key for the next level, so Diversify returns a key of the
    // size it accepts.
    const Bytes first = Des::Diversify(B(vectors::kTdesKey), B(vectors::kFactor));
    EXPECT_EQ(H(first), vectors::kDiversified);
    EXPECT_EQ(H(Des::Diversify(first, B(vectors::kFactor2))), vectors::kDiversified2);
}

TEST(DesTest, DiversifyRefusesBadSizes)
{
    // Diversify needs a 16-byte key and an 8-byte factor: a single DES key fails, as do factors of
    // 7 and 9 bytes.
    EXPECT_TRUE(Des::Diversify(B(vectors::kDesKey), B(vectors::kFactor)).empty());
    EXPECT_TRUE(Des::Diversify(B(vectors::kTdesKey), B("00001234567890")).empty());
    EXPECT_TRUE(Des::Diversify(B(vectors::kTdesKey), B("000012345678901234")).empty());
}

}  // namespace
