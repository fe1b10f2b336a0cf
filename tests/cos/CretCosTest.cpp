// The CRET builders of libcret_cos.so: exact byte batches for valid calls,
// refusals with nothing written for malformed ones; the attribute blocks of
// a protected key installation.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ByteBatchCase.h"
#include "CaseName.h"
#include "MakerLibrary.h"
#include "cret_cos/cret_cos.h"

namespace {

// lib is declared first, so that it exists before the member initialisers below look up the
// builders by name.
struct CretCos {
    MakerLibrary lib{"cret_cos"};
    CRET_Del_CardFn Del_Card = lib.Get<CRET_Del_CardFn>("Del_Card");
    CRET_Create_DFFn Create_DF = lib.Get<CRET_Create_DFFn>("Create_DF");
    CRET_Create_EFFn Create_EF = lib.Get<CRET_Create_EFFn>("Create_EF");
    // Takes an identifier and a key count. Five keys give the two data bytes 3F 05, and a count of
    // 0 is refused.
    CRET_cret_create_keyFn cret_create_key = lib.Get<CRET_cret_create_keyFn>("cret_create_key");
    CRET_cret_create_pinFn cret_create_pin = lib.Get<CRET_cret_create_pinFn>("cret_create_pin");
    CRET_Create_ResetFn Create_Reset = lib.Get<CRET_Create_ResetFn>("Create_Reset");
    CRET_Create_EDFn Create_ED = lib.Get<CRET_Create_EDFn>("Create_ED");
    // Fills a 6-byte block and a 7-byte block from a key's id, length, version and error counter;
    // the CretKeyAttributes tests pin the layout.
    CRET_cret_get_key_attributesFn cret_get_key_attributes =
        lib.Get<CRET_cret_get_key_attributesFn>("cret_get_key_attributes");
    CRET_cret_install_keyFn cret_install_key = lib.Get<CRET_cret_install_keyFn>("cret_install_key");
    // Takes only the batch and gives one 5-byte command that ends in Le 04.
    CRET_cret_get_challenge0Fn cret_get_challenge0 =
        lib.Get<CRET_cret_get_challenge0Fn>("cret_get_challenge0");
    // Update and check take the same cryptogram and MAC. Their expected batches differ only in P1.
    CRET_cret_update_transkeyFn cret_update_transkey =
        lib.Get<CRET_cret_update_transkeyFn>("cret_update_transkey");
    CRET_cret_check_transkeyFn cret_check_transkey =
        lib.Get<CRET_cret_check_transkeyFn>("cret_check_transkey");
};

// Everything here sits in an unnamed namespace, so C, Df and Cases do not clash with the
// same-named helpers of the other test files. The static is built on first call and shared by all
// rows.
const CretCos& C()
{
    static const CretCos cret;
    return cret;
}

// 32 F digits, 16 bytes of FF, which the rows use as the absent name. The MF requires it, and a DF
// with it is refused.
const std::string kNoName(32, 'F');
// A 6-byte name padded with FF to the full 16 bytes. A padding byte placed before the end of the
// name, as in the row "DF name with a gap", is refused.
const std::string kDfName = "D15600000590" + std::string(20, 'F');
// 26 hex digits, 13 bytes. The reset row's data length 0x0F = 2 + 13 counts them, and its length
// byte 0x14 = 5 + 15.
const std::string kResetInfo = "8C00312E318643111111111111";
// 48 hex digits, 24 bytes: the cryptogram sent for a 16-byte key.
const std::string kCryptogram24 = "000102030405060708090A0B0C0D0E0F1011121314151617";
// 32 hex digits, 16 bytes: the cryptogram sent for an 8-byte key.
const std::string kCryptogram16 = "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF";
// 8 hex digits, a 4-byte MAC appended after each cryptogram.
const std::string kMac = "C1C2C3C4";

// Splits the six attribute bytes into separate arguments, so attributes must give at least 12 hex
// digits. The identifier lands in P1 P2. In the DF row the data is kind 1 + size 2 + attributes 6
// + name 16 = 25 = 0x19, and the length byte is 0x1E = 30.
int Df(unsigned char kind, const std::string& fid, const std::string& name, unsigned short size,
       const std::string& attributes, unsigned char* batch)
{
    // Held in locals, so the pointers passed below stay valid for the whole call.
    const auto f = Bytes(fid);
    const auto n = Bytes(name);
    const auto b = Bytes(attributes);
    return C().Create_DF(kind, f.data(), n.data(), size, b[0], b[1], b[2], b[3], b[4], b[5], batch);
}

// The access bytes F0 (read), F1 (update), 02 (protecting key), 00.
int Ef(unsigned char type, const std::string& fid, unsigned short size, unsigned char p,
       unsigned char q, unsigned char* batch, unsigned char option1 = 0, unsigned char uk = 0)
{
    // Fixes the access bytes and hands q to the library before p, yet the expected batches carry p
    // first (0A, then 20). The linear row's size 0x0144 = 324 = 10 × 32 + 4, and the row that
    // passes 0x0140, that is 320 with no header, is refused. Short id 0x16 passes and 1F is
    // refused; uk 1 passes and 2 is refused.
    const auto f = Bytes(fid);
    return C().Create_EF(type, f.data(), 0xF0, size, option1, 0xF1, 0x02, uk, q, p, 0x00, batch);
}

// Fixes the identifier 2F02 and the last argument 0x06. The block is always 8 bytes, the PIN
// digits then FF padding; a trailing 00 in it, a length of 7 and a counter of 16 are refused.
int Pin(unsigned char length, const std::string& block, unsigned char counter,
        unsigned char* batch)
{
    const auto f = Bytes("2F02");
    const auto b = Bytes(block);
    return C().cret_create_pin(f.data(), length, b.data(), counter, 0x06, batch);
}

// For a 16-byte key the 24-byte cryptogram and 4-byte MAC make Lc 0x1C = 28 and the length byte
// 0x21 = 33. For an 8-byte key they make Lc 0x14 = 20 and length 0x19 = 25. A key length of 12 is
// refused.
int Install(unsigned char keyLen, const std::string& cryptogram, unsigned char* batch)
{
    const auto e = Bytes(cryptogram);
    const auto m = Bytes(kMac);
    return C().cret_install_key(keyLen, e.data(), m.data(), batch);
}

// For binary files, p and q must equal the two size bytes: 0x0020 passes with 00 20, and with 00
// 21 it is refused. A size of 0x8000 is refused even when the bytes agree.
std::vector<ByteBatchCase> Cases()
{
    // An empty expectation marks a row whose call must be refused with nothing written.
    const auto refused = std::nullopt;
    return {
        {"erase", [](unsigned char* b) { return C().Del_Card(b); }, "0105800E000000"},
        {"MF on COS 1.1", [](unsigned char* b) { return Df(0, "3F00", kNoName, 0x1D, "1FFFFFFFFFFF", b); },
         "011E80E03F001900001D1FFFFFFFFFFF" + kNoName},
        {"DF on COS 1.2",
         [](unsigned char* b) { return Df(2, "DF01", kDfName, 0x0400, "1FFFFF8206FF", b); },
         "011E80E0DF011902" "0400" "1FFFFF8206FF" + kDfName},
        {"DDF with a 16-byte name",
         [](unsigned char* b) { return Df(1, "DF02", "A0000000031010A0000000031010AABB", 0x1D, "1F0500020601", b); },
         "011E80E0DF021901001D1F0500020601A0000000031010A0000000031010AABB"},
        {"linear file: 32 records of 10 bytes, short id 16",
         [](unsigned char* b) { return Ef(6, "0016", 0x0144, 0x0A, 0x20, b, 0x16); },
         "011080E000160B060144F0F1020016000A20"},
        {"cyclic file: a byte more a record",
         [](unsigned char* b) { return Ef(5, "0018", 0x014E, 0x0A, 0x20, b); },
         "011080E000180B05014EF0F1020000000A20"},
        {"directory records", [](unsigned char* b) { return Ef(3, "0017", 0x014E, 0x0A, 0x20, b); },
         "011080E000170B03014EF0F1020000000A20"},
        {"variable records", [](unsigned char* b) { return Ef(7, "0019", 0x010E, 0x0A, 0x01, b); },
         "011080E000190B07010EF0F1020000000A01"},
        {"binary file holding user keys",
         [](unsigned char* b) { return Ef(8, "EF05", 0x0020, 0x00, 0x20, b, 0, 1); },
         "011080E0EF050B080020F0F1020000010020"},
        {"key file of 5 keys",
         [](unsigned char* b) { return C().cret_create_key(Bytes("0000").data(), 5, b); },
         "010780E00000023F05"},
        {"PIN of 3 bytes", [](unsigned char* b) { return Pin(3, "123456FFFFFFFFFF", 3, b); },
         "011180E02F020C3A03123456FFFFFFFFFF3306"},
        {"reset information",
         [](unsigned char* b) { return C().Create_Reset(Bytes("2F01").data(), 1, Bytes(kResetInfo).data(), b); },
         "011480E02F010F2D01" + kResetInfo},
        {"purse and its keys",
         [](unsigned char* b) { return C().Create_ED(Bytes("EF01").data(), 0x1B, 0x1C, 0x1D, 0x1E, 0, b); },
         "010B80E0EF01062F1B1C1D1E00", 1000},
        {"install a 16-byte key", [](unsigned char* b) { return Install(16, kCryptogram24, b); },
         "012184D401001C" + kCryptogram24 + kMac},
        {"install an 8-byte key", [](unsigned char* b) { return Install(8, kCryptogram16, b); },
         "011984D4010014" + kCryptogram16 + kMac},
        {"transport-key challenge", [](unsigned char* b) { return C().cret_get_challenge0(b); },
         "010580CC000004"},
        {"replace the transport key",
         [](unsigned char* b) {
             // The temporaries from Bytes live until the end of the full expression, so their
             // pointers stay valid during the call. The data is 24 + 4 = 28 = 0x1C, a trailing Le
             // 04 follows, and the length byte is 0x22 = 5 + 28 + 1.
             return C().cret_update_transkey(Bytes(kCryptogram24).data(), Bytes(kMac).data(), b);
         },
         "012284C600001C" + kCryptogram24 + kMac + "04"},
        {"check the transport key",
         [](unsigned char* b) {
             // The same cryptogram and MAC as the update row; only P1 changes, from 00 to 01.
             return C().cret_check_transkey(Bytes(kCryptogram24).data(), Bytes(kMac).data(), b);
         },
         "012284C601001C" + kCryptogram24 + kMac + "04"},

        {"erase into no batch", [](unsigned char*) { return C().Del_Card(nullptr); }, refused},
        {"directory kind 3", [](unsigned char* b) { return Df(3, "DF01", kNoName, 0x1D, "1F0000000000", b); },
         refused},
        {"MF under another identifier",
         [](unsigned char* b) { return Df(0, "DF01", kNoName, 0x1D, "1FFFFFFFFFFF", b); }, refused},
        {"MF with a name", [](unsigned char* b) { return Df(0, "3F00", kDfName, 0x1D, "1FFFFFFFFFFF", b); },
         refused},
        {"DF without a name", [](unsigned char* b) { return Df(2, "DF01", kNoName, 0x1D, "1FFFFF8206FF", b); },
         refused},
        {"DF name with a gap",
         [](unsigned char* b) { return Df(2, "DF01", "D1FF56" + std::string(26, 'F'), 0x1D, "1FFFFF8206FF", b); },
         refused},
        {"DF with the MF's identifier",
         [](unsigned char* b) { return Df(2, "3F00", kDfName, 0x1D, "1FFFFF8206FF", b); }, refused},
        {"master key other than 1F",
         [](unsigned char* b) { return Df(2, "DF01", kDfName, 0x1D, "1EFFFF8206FF", b); }, refused},
        {"directory of size 0", [](unsigned char* b) { return Df(2, "DF01", kDfName, 0, "1FFFFF8206FF", b); },
         refused},
        {"no identifier",
         [](unsigned char* b) {
             // Calls the builder directly, because Df always passes Bytes(fid).data() and so
             // cannot give a null identifier.
             const auto n = Bytes(kDfName);
             return C().Create_DF(2, nullptr, n.data(), 1, 0x1F, 0xFF, 0xFF, 0x82, 0x06, 0xFF, b);
         },
         refused},
        {"file type 4", [](unsigned char* b) { return Ef(4, "0016", 0x0144, 0x0A, 0x20, b); }, refused},
        {"linear size without its header", [](unsigned char* b) { return Ef(6, "0016", 0x0140, 0x0A, 0x20, b); },
         refused},
        {"cyclic size of a linear file", [](unsigned char* b) { return Ef(5, "0018", 0x0144, 0x0A, 0x20, b); },
         refused},
        {"linear of no records", [](unsigned char* b) { return Ef(6, "0016", 0x0004, 0x00, 0x20, b); }, refused},
        {"variable without space", [](unsigned char* b) { return Ef(7, "0019", 0x000E, 0x0A, 0x00, b); },
         refused},
        {"binary whose bytes disagree with its size",
         [](unsigned char* b) { return Ef(8, "EF05", 0x0020, 0x00, 0x21, b); }, refused},
        {"binary of 8000 bytes", [](unsigned char* b) { return Ef(8, "EF05", 0x8000, 0x80, 0x00, b); }, refused},
        {"short id 1F", [](unsigned char* b) { return Ef(8, "EF05", 0x0020, 0x00, 0x20, b, 0x1F); }, refused},
        {"user-key flag 2", [](unsigned char* b) { return Ef(8, "EF05", 0x0020, 0x00, 0x20, b, 0, 2); }, refused},
        {"key file of no key",
         [](unsigned char* b) { return C().cret_create_key(Bytes("0000").data(), 0, b); }, refused},
        {"PIN of 7 bytes", [](unsigned char* b) { return Pin(7, "12345612345612FF", 3, b); }, refused},
        {"PIN block not padded with FF", [](unsigned char* b) { return Pin(3, "123456FFFFFFFF00", 3, b); },
         refused},
        {"PIN error counter 16", [](unsigned char* b) { return Pin(3, "123456FFFFFFFFFF", 16, b); }, refused},
        {"reset file under another identifier",
         [](unsigned char* b) { return C().Create_Reset(Bytes("2F02").data(), 1, Bytes(kResetInfo).data(), b); },
         refused},
        {"reset information of another format",
         [](unsigned char* b) { return C().Create_Reset(Bytes("2F01").data(), 2, Bytes(kResetInfo).data(), b); },
         refused},
        {"no reset information",
         [](unsigned char* b) { return C().Create_Reset(Bytes("2F01").data(), 1, nullptr, b); }, refused},
        {"purse key identifier 80",
         [](unsigned char* b) { return C().Create_ED(Bytes("EF01").data(), 0x80, 0x1C, 0x1D, 0x1E, 0, b); },
         refused, 1000},
        {"install a 12-byte key", [](unsigned char* b) { return Install(12, kCryptogram24, b); }, refused},
        {"install without cryptogram",
         [](unsigned char* b) { return C().cret_install_key(16, nullptr, Bytes(kMac).data(), b); }, refused},
        {"replace the transport key without MAC",
         [](unsigned char* b) { return C().cret_update_transkey(Bytes(kCryptogram24).data(), nullptr, b); },
         refused},
    };
}

// The fixture adds nothing of its own; it only names the parameter type for TEST_P.
class CretCosBuilds : public testing::TestWithParam<ByteBatchCase> {};

TEST_P(CretCosBuilds, ExactBatchOrNothing)
{
    GetParam().Check();
}

// Row names become test names through CaseName, so they must stay distinct once their punctuation
// and spaces turn into '_'.
INSTANTIATE_TEST_SUITE_P(CretCos, CretCosBuilds, testing::ValuesIn(Cases()), CaseName());

// One row of the attribute test: the key's id, length, version and error counter, with both
// expected blocks as hex text.
struct AttributeCase {
    unsigned char id;
    unsigned char keyLen;
    unsigned char version;
    unsigned char counter;
    // Six bytes: the id, then the same header bytes and Lc that cret_install_key sends for a key
    // of this length, for example 84D401001C for 16 bytes.
    const char* blockA;
    // Seven bytes: the id, a role byte, F0 F0, a byte that is 02 or 00, then the version, then the
    // counter in both digits (8 gives 88, 5 gives 55).
    const char* blockB;
};

// Every row passes 0 as the third argument, which the refusal test shows must be 0, and expects 0
// back.
TEST(CretKeyAttributes, HeaderOfTheInstallAndTheKeysRole)
{
    const AttributeCase cases[] = {
        {0x1F, 16, 0, 8, "1F84D401001C", "1F30F0F0020088"},  // master key
        {0x1B, 16, 1, 0, "1B84D401001C", "1B38F0F0000100"},  // load
        {0x1C, 8, 2, 0, "1C84D4010014", "1C37F0F0000200"},   // purchase, 8 bytes
        {0x1D, 16, 1, 0, "1D84D401001C", "1D36F0F0000100"},  // TAC
        {0x1E, 16, 1, 0, "1E84D401001C", "1E35F0F0000100"},  // DSK
        {0x05, 16, 3, 5, "0584D401001C", "0539F0F0020355"},  // application key
    };
    for (const AttributeCase& c : cases) {
        // Zeroed, so any byte the call leaves alone compares as 00 instead of unknown stack
        // content.
        unsigned char a[6] = {};
        unsigned char b[7] = {};
        // An ASSERT, so a refused call ends the test before its untouched blocks are compared.
        ASSERT_EQ(C().cret_get_key_attributes(c.id, c.keyLen, 0, c.version, c.counter, a, b), 0);
        EXPECT_EQ(Hex(a, sizeof a), c.blockA);
        EXPECT_EQ(Hex(b, sizeof b), c.blockB);
    }
}

TEST(CretKeyAttributes, RefusedArgumentsLeaveTheBlocksAlone)
{
    struct Refused {
        unsigned char id, keyLen, reserved, counter;
    };
    // Each row breaks exactly one rule: id 0x80, key length 12, third argument 1, or counter 16.
    const Refused cases[] = {{0x80, 16, 0, 0}, {0x1F, 12, 0, 0}, {0x1F, 16, 1, 0}, {0x1F, 16, 0, 16}};
    for (const Refused& c : cases) {
        // Filled with A5, so any byte written before a refusal shows up in the comparison.
        unsigned char a[6] = {0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5};
        unsigned char b[7] = {0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5};
        EXPECT_NE(C().cret_get_key_attributes(c.id, c.keyLen, c.reserved, 0, c.counter, a, b), 0);
        EXPECT_EQ(Hex(a, sizeof a), "A5A5A5A5A5A5");
        EXPECT_EQ(Hex(b, sizeof b), "A5A5A5A5A5A5A5");
    }
    // Only the second block is null here, and the call must still refuse; a is never compared.
    unsigned char a[6];
    EXPECT_NE(C().cret_get_key_attributes(0x1F, 16, 0, 0, 0, a, nullptr), 0);
}

}  // namespace
