// The primitives of libwdcrwv.so as the card library uses them: the library
// loaded with dlopen, each function called through its pointer type from
// wdcrwv.h. Vectors are those of Vectors.h.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "Vectors.h"
#include "text/HexText.h"
#include "wdcrwv/wdcrwv.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// Fill byte written into out and text before each test, so that Untouched can tell which bytes a
// call wrote: any byte a primitive writes past its declared output no longer reads 0xEE.
constexpr std::uint8_t kUntouched = 0xEE;

// Turns a vector's hex text into bytes; a malformed vector fails the test here and yields an empty
// vector instead of throwing, so the caller still runs and fails on its comparison.
Bytes B(std::string_view hex)
{
    auto bytes = HexText::ToBytes(hex);
    EXPECT_TRUE(bytes.has_value()) << hex;
    return bytes.value_or(Bytes());
}

// Upper-case hex of count bytes, the same form as the strings in Vectors.h, so results compare as
// plain strings.
std::string H(const std::uint8_t* bytes, std::size_t count)
{
    return HexText::FromBytes(bytes, count);
}

// True when each of the count bytes still holds kUntouched; a count of 0 gives true, since the
// loop never runs.
bool Untouched(const std::uint8_t* buffer, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (buffer[i] != kUntouched)
            return false;
    }
    return true;
}

// Loads the library afresh for each test and resolves each primitive by name; a missing symbol
// leaves its pointer null and is reported by Get without stopping SetUp.
class WdcrwvPrimitivesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves every undefined symbol at load, so a missing dependency fails here
        // with dlerror's text and not at the first call; RTLD_LOCAL keeps the library's symbols
        // out of later lookups.
        handle_ = dlopen(SICARD_LIB_DIR "/libwdcrwv.so", RTLD_NOW | RTLD_LOCAL);
        // A fatal failure ends SetUp and gtest skips the test body, but TearDown still runs, so
        // handle_ may be null there.
        ASSERT_NE(handle_, nullptr) << dlerror();
        CHexToBin = Get<CHexToBinFn>("CHexToBin");
        BinToCHex = Get<BinToCHexFn>("BinToCHex");
        SHA1 = Get<SHA1Fn>("SHA1");
        SingleDES = Get<SingleDESFn>("SingleDES");
        TripleDES = Get<TripleDESFn>("TripleDES");
        SingleMAC = Get<SingleMACFn>("SingleMAC");
        TripleMAC = Get<TripleMACFn>("TripleMAC");
        // Each test starts with both 64-byte buffers untouched; tests that call several times into
        // out reset it themselves before each call.
        std::memset(out, kUntouched, sizeof out);
        std::memset(text, kUntouched, sizeof text);
    }

    void TearDown() override
    {
        if (handle_ != nullptr)
            dlclose(handle_);
    }

    // Looks the name up and casts the void* to the pointer type from wdcrwv.h; a missing symbol is
    // a nonfatal failure and gives back a null pointer.
    template <typename Fn>
    Fn Get(const char* name)
    {
        void* symbol = dlsym(handle_, name);
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<Fn>(symbol);
    }

    void* handle_ = nullptr;
    CHexToBinFn CHexToBin = nullptr;
    BinToCHexFn BinToCHex = nullptr;
    SHA1Fn SHA1 = nullptr;
    SingleDESFn SingleDES = nullptr;
    TripleDESFn TripleDES = nullptr;
    SingleMACFn SingleMAC = nullptr;
    TripleMACFn TripleMAC = nullptr;
    // 64 bytes hold the largest result here, the 24-byte padded cipher, with room after it to
    // check that nothing more was written.
    std::uint8_t out[64];
    char text[64];
};

// Only the library's own entry points are exported; a symbol of the DES class it links in must not
// be found.
TEST_F(WdcrwvPrimitivesTest, ExportsOnlyTheMakersFunctions)
{
    // The DES class linked in stays inside the library.
    EXPECT_EQ(dlsym(handle_, "_ZN6crypto3Des3PadERKSt6vectorIhSaIhEE"), nullptr);
}

TEST_F(WdcrwvPrimitivesTest, SingleDesBothWays)
{
    const Bytes key = B(vectors::kDesKey);
    const Bytes clear = B(vectors::kDesClear);
    // The length is a byte count, 16 bytes being two whole blocks, and the return is the number of
    // bytes written; bytes 16 to 63 must keep 0xEE.
    ASSERT_EQ(SingleDES(WDCRWV_ENCRYPT, key.data(), 16, clear.data(), out), 16);
    EXPECT_EQ(H(out, 16), vectors::kDesCipher);
    EXPECT_TRUE(Untouched(out + 16, sizeof out - 16));

    const Bytes cipher = B(vectors::kDesCipher);
    ASSERT_EQ(SingleDES(WDCRWV_DECRYPT, key.data(), 16, cipher.data(), out), 16);
    EXPECT_EQ(H(out, 16), vectors::kDesClear);
}

TEST_F(WdcrwvPrimitivesTest, TripleDesBothWays)
{
    const Bytes key = B(vectors::kTdesKey);
    const Bytes clear = B(vectors::kDesClear);
    // With a length of 8 only the first block is encrypted; in ECB it equals the first 16 hex
    // digits of the two-block cipher, and the rest of out stays untouched.
    ASSERT_EQ(TripleDES(WDCRWV_ENCRYPT, key.data(), 8, clear.data(), out), 8);
    EXPECT_EQ(H(out, 8), std::string(vectors::kTdesCipher, 16));
    EXPECT_TRUE(Untouched(out + 8, sizeof out - 8));
    ASSERT_EQ(TripleDES(WDCRWV_ENCRYPT, key.data(), 16, clear.data(), out), 16);
    EXPECT_EQ(H(out, 16), vectors::kTdesCipher);

    const Bytes cipher = B(vectors::kTdesCipher);
    ASSERT_EQ(TripleDES(WDCRWV_DECRYPT, key.data(), 16, cipher.data(), out), 16);
    EXPECT_EQ(H(out, 16), vectors::kDesClear);
}

// 17 bytes in give 24 bytes out: the data padded with 80 and six 00 bytes,
// which decryption gives back.
TEST_F(WdcrwvPrimitivesTest, PartialBlockIsPaddedToWholeBlocks)
{
    // kOddClear is 34 digits, 17 bytes: two whole blocks and one byte more, so the cipher takes
    // three blocks.
    const Bytes clear = B(vectors::kOddClear);
    ASSERT_EQ(clear.size(), 17u);
    const Bytes desKey = B(vectors::kDesKey);
    // 17 bytes round up to 3 blocks of 8, 24; the return counts the padded bytes, not the 17
    // passed in.
    ASSERT_EQ(SingleDES(WDCRWV_ENCRYPT, desKey.data(), 17, clear.data(), out), 24);
    EXPECT_EQ(H(out, 24), vectors::kOddDesCipher);
    EXPECT_TRUE(Untouched(out + 24, sizeof out - 24));

    std::uint8_t back[24];
    // Decryption gives back the padded text, the 80 and six zero bytes included; the padding is
    // not stripped.
    ASSERT_EQ(SingleDES(WDCRWV_DECRYPT, desKey.data(), 24, out, back), 24);
    EXPECT_EQ(H(back, 24), vectors::kOddPadded);

    // In place, as a caller encrypting its own buffer does.
    std::uint8_t buffer[24] = {};
    // buffer is 24 bytes and zero beyond the 17 copied, because encrypting in place writes all 24
    // bytes into it.
    std::memcpy(buffer, clear.data(), clear.size());
    const Bytes tdesKey = B(vectors::kTdesKey);
    // Input and output are the same pointer; the result must still equal the cipher of the padded
    // data.
    ASSERT_EQ(TripleDES(WDCRWV_ENCRYPT, tdesKey.data(), 17, buffer, buffer), 24);
    EXPECT_EQ(H(buffer, 24), vectors::kOddTdesCipher);
}

TEST_F(WdcrwvPrimitivesTest, SingleMacWritesTheFinalBlock)
{
    const Bytes key = B(vectors::kDesKey);
    for (const vectors::MacCase& c : vectors::kDesMacs) {
        SCOPED_TRACE(c.data);
        const Bytes iv = B(c.iv);
        const Bytes data = B(c.data);
        // Reset for each case, so Untouched checks only what this case's call wrote.
        std::memset(out, kUntouched, sizeof out);
        // The MACs return 0 on success, unlike the ciphers, which return a byte count; the MAC is
        // the 8-byte final block.
        ASSERT_EQ(SingleMAC(key.data(), iv.data(), static_cast<int>(data.size()), data.data(), out), 0);
        EXPECT_EQ(H(out, 8), c.mac);
        EXPECT_TRUE(Untouched(out + 8, sizeof out - 8));
    }
}

TEST_F(WdcrwvPrimitivesTest, TripleMacIsTheRetailMac)
{
    // CBC under the left key half, then the last block decrypted under the right half and
    // encrypted again under the left.
    const vectors::MacCase& c = vectors::kRetailMac;
    const Bytes key = B(vectors::kTdesKey);
    const Bytes iv = B(c.iv);
    const Bytes data = B(c.data);
    ASSERT_EQ(TripleMAC(key.data(), iv.data(), static_cast<int>(data.size()), data.data(), out), 0);
    EXPECT_EQ(H(out, 8), c.mac);

    const Bytes published = B(vectors::kPublishedKey);
    const std::uint8_t zeros[8] = {};
    const std::string message = vectors::kPublishedData;
    // 74 bytes of ASCII passed as they stand, not as hex; to match the vector they must be padded
    // to 80.
    ASSERT_EQ(message.size(), 74u);
    ASSERT_EQ(TripleMAC(published.data(), zeros, 74,
                        reinterpret_cast<const std::uint8_t*>(message.data()), out),
              0);
    EXPECT_EQ(H(out, 8), vectors::kPublishedMac);
}

TEST_F(WdcrwvPrimitivesTest, Sha1)
{
    // Three bytes of "abc" without the NUL; the digest fills 20 bytes of out and no more.
    ASSERT_EQ(SHA1(reinterpret_cast<const std::uint8_t*>("abc"), 3, out), 0);
    EXPECT_EQ(H(out, 20), vectors::kSha1Abc);
    EXPECT_TRUE(Untouched(out + 20, sizeof out - 20));
}

TEST_F(WdcrwvPrimitivesTest, BinToCHexWritesUpperCaseAndNul)
{
    const std::uint8_t atr[] = {0x3B, 0x60, 0x00, 0x00};
    // 4 bytes give 8 digits and a NUL at text[8]; text[9] keeping 0xEE shows nothing is written
    // after the NUL.
    ASSERT_EQ(BinToCHex(text, atr, 4), 0);
    EXPECT_STREQ(text, "3B600000");
    EXPECT_EQ(static_cast<std::uint8_t>(text[9]), kUntouched);

    const std::uint8_t letters[] = {0xAB, 0xCD, 0xEF};
    // The shorter second result overwrites the first; EXPECT_STREQ holds only because the NUL
    // lands at text[6].
    ASSERT_EQ(BinToCHex(text, letters, 3), 0);
    EXPECT_STREQ(text, "ABCDEF");
}

TEST_F(WdcrwvPrimitivesTest, CHexToBinReadsBothCasesAndOnlyTheCount)
{
    for (const char* hex : {"3B60ABCDEF", "3b60abcdef"}) {
        std::memset(out, kUntouched, sizeof out);
        // The count is in hex digits: 10 digits give 5 bytes, and bytes 5 onward stay untouched.
        ASSERT_EQ(CHexToBin(out, hex, 10), 0) << hex;
        EXPECT_EQ(H(out, 5), "3B60ABCDEF");
        EXPECT_TRUE(Untouched(out + 5, sizeof out - 5));
    }
    // Only the counted digits are read: what follows them does not matter.
    std::memset(out, kUntouched, sizeof out);
    // The count of 4 ends the read before "ZZ", so the characters after it are never checked.
    ASSERT_EQ(CHexToBin(out, "1234ZZ", 4), 0);
    EXPECT_EQ(H(out, 2), "1234");
    EXPECT_TRUE(Untouched(out + 2, sizeof out - 2));
    // A count of 0 converts nothing and writes nothing.
    std::memset(out, kUntouched, sizeof out);
    // A count of 0 succeeds with 0 and touches no byte of out.
    ASSERT_EQ(CHexToBin(out, "", 0), 0);
    EXPECT_TRUE(Untouched(out, sizeof out));
}

TEST_F(WdcrwvPrimitivesTest, HexConversionRefusesMalformedInput)
{
    struct Case {
        const char* hex;
        int count;
    };
    // Each case must give -1 and leave out untouched; with "12" and a count of 4 the read stops at
    // the NUL and does not run past it.
    const Case cases[] = {
        {"ABC", 3},        // odd count
        {"0G", 2},         // not a hex digit
        {"12 4", 4},       // blank inside
        {"1234", -2},      // negative count
        {"12", 4},         // text shorter than the count: stops at its NUL
        {nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex != nullptr ? c.hex : "(null)");
        EXPECT_EQ(CHexToBin(out, c.hex, c.count), -1);
        EXPECT_TRUE(Untouched(out, sizeof out));
    }
    // A null output pointer is refused on its own, outside the loop that checks out.
    EXPECT_EQ(CHexToBin(nullptr, "12", 2), -1);

    const std::uint8_t bytes[] = {0x12};
    // A negative count or a null pointer on either side gives -1, and text stays untouched across
    // all three calls.
    EXPECT_EQ(BinToCHex(text, bytes, -1), -1);
    EXPECT_EQ(BinToCHex(text, nullptr, 1), -1);
    EXPECT_EQ(BinToCHex(nullptr, bytes, 1), -1);
    EXPECT_TRUE(Untouched(reinterpret_cast<std::uint8_t*>(text), sizeof text));
}

TEST_F(WdcrwvPrimitivesTest, CiphersRefuseBadArgumentsAndWriteNothing)
{
    const Bytes key = B(vectors::kTdesKey);  // long enough for both
    const Bytes data = B(vectors::kDesClear);
    struct Case {
        const char* what;
        int mode;
        const std::uint8_t* key;
        int length;
        const std::uint8_t* in;
        std::uint8_t* out;
    };
    // The ciphers report refusal as 0 bytes written, where the MACs and hex functions return -1; a
    // mode other than WDCRWV_ENCRYPT or WDCRWV_DECRYPT is refused, and so is decrypting 9 bytes,
    // which are not whole 8-byte blocks.
    const Case cases[] = {
        {"mode 0", 0, key.data(), 8, data.data(), out},
        {"mode 3", 3, key.data(), 8, data.data(), out},
        {"null key", WDCRWV_ENCRYPT, nullptr, 8, data.data(), out},
        {"null data in", WDCRWV_ENCRYPT, key.data(), 8, nullptr, out},
        {"null data out", WDCRWV_ENCRYPT, key.data(), 8, data.data(), nullptr},
        {"negative length", WDCRWV_ENCRYPT, key.data(), -8, data.data(), out},
        {"ciphertext not whole blocks", WDCRWV_DECRYPT, key.data(), 9, data.data(), out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SingleDES(c.mode, c.key, c.length, c.in, c.out), 0);
        EXPECT_EQ(TripleDES(c.mode, c.key, c.length, c.in, c.out), 0);
        EXPECT_TRUE(Untouched(out, sizeof out));
    }
}

TEST_F(WdcrwvPrimitivesTest, MacsAndDigestRefuseBadArgumentsAndWriteNothing)
{
    const Bytes key = B(vectors::kTdesKey);
    const std::uint8_t iv[8] = {};
    const Bytes data = B(vectors::kDesClear);
    // The initializer list needs one element type, so SingleMACFn and TripleMACFn must name the
    // same signature.
    for (auto* mac : {SingleMAC, TripleMAC}) {
        EXPECT_EQ(mac(nullptr, iv, 8, data.data(), out), -1);
        EXPECT_EQ(mac(key.data(), nullptr, 8, data.data(), out), -1);
        EXPECT_EQ(mac(key.data(), iv, 8, nullptr, out), -1);
        EXPECT_EQ(mac(key.data(), iv, -1, data.data(), out), -1);
        EXPECT_EQ(mac(key.data(), iv, 8, data.data(), nullptr), -1);
    }
    EXPECT_EQ(SHA1(nullptr, 3, out), -1);
    EXPECT_EQ(SHA1(data.data(), -1, out), -1);
    EXPECT_EQ(SHA1(data.data(), 3, nullptr), -1);
    // Checked once after all thirteen refused calls: a write into out by any of them would show
    // here.
    EXPECT_TRUE(Untouched(out, sizeof out));
}

}  // namespace
