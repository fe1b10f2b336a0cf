// The CRET card driver over the real stand-ins: the COS 1.1 and 1.2
// variants, the byte batches turned into command strings, the skip rules,
// and the protected key installation, whose cryptogram and MAC are checked
// against an independent computation with OpenSSL.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "BuilderCase.h"
#include "CaseName.h"
#include "OpenSslDes.h"
#include "card/CRICCard.h"

namespace {

// A 16-byte key as 32 hex digits, installed in most key cases.
constexpr const char* kKey16 = "00112233445566778899AABBCCDDEEFF";
// The 16-byte key under which the challenge is triple-DES encrypted into T; WriteKeyCmd gets it
// followed by the challenge in one text.
const std::string kProtectingKey = "5C2E8A1F70B4D36952A0E7C1B8F3640D";
const std::string kChallenge = "0123456789ABCDEF";
// Sixteen FF bytes fill the name field of an MF, which has no name.
const std::string kNoName(32, 'F');

CRICCard& Card(const char* version)
{
    // One card serves every case; each call rewrites COSVersion, so a case always runs on the
    // version it names, and that text must fit in COSVersion.
    static CRICCard card;
    std::strcpy(card.COSVersion, version);
    return card;
}

using OpenSslDes::Bytes;
using OpenSslDes::FromHex;
using OpenSslDes::ToHex;

// The install command the card must receive for a key with the attribute
// block B, computed from the documented scheme: T = 3DES_K(R); E = DES_T of
// B || key padded; MAC = DES CBC-MAC_T over 84 D4 01 00 Lc || E, padded.
std::string ExpectedInstall(const std::string& attributes, const std::string& key)
{
    const Bytes t = OpenSslDes::TripleDes(FromHex(kProtectingKey), FromHex(kChallenge));
    // Attributes and key are enciphered together: seven attribute bytes and a 16-byte key make 23
    // bytes, padded to 24.
    const Bytes e = OpenSslDes::Des(t, OpenSslDes::PadUnlessWhole(FromHex(attributes + key)));
    // Lc counts E and the four MAC bytes: 24 + 4 = 28 = 0x1C.
    Bytes macInput = {0x84, 0xD4, 0x01, 0x00, static_cast<unsigned char>(e.size() + 4)};
    macInput.insert(macInput.end(), e.begin(), e.end());
    const Bytes mac = OpenSslDes::DesMac(t, macInput);
    // The command's own length byte adds the five header bytes: 5 + 24 + 4 = 33 = 0x21.
    const auto length = static_cast<unsigned char>(5 + e.size() + 4);
    // The leading 01 is the count of commands, as in every case that builds one.
    return "01" + ToHex({length}) + ToHex(Bytes(macInput.begin(), macInput.begin() + 5)) + ToHex(e) +
           ToHex(mac);
}

std::string MasterKey()
{
    // The protecting key and the challenge in one text; the protecting key alone is refused.
    return kProtectingKey + kChallenge;
}

int Install(const char* version, int keyLen, const char* type, const char* id, int mode,
            const char* key, char* out)
{
    const std::string masterKey = MasterKey();
    // The fourth and fifth arguments are fixed at 1 and 5 for every install case.
    return Card(version).WriteKeyCmd(keyLen, type, id, 1, 5, key, mode, masterKey.c_str(), out);
}

int Ef(const char* version, const char* type, const char* size, const char* option2,
       const char* access, char* out)
{
    // Every file is created under identifier 0016, passed both as text and as 0x16.
    return Card(version).CreateEFCmd(type, size, "0016", 0x16, option2, 0, 0, access, out);
}

constexpr const char* kAccess = "F0F10200" "00112233445566778899AABBCCDDEEFF";

TEST(CRICCard, IsTheCretDriver)
{
    EXPECT_EQ(Card("1.1").GetCardType(), 0x4352);
}

std::vector<BuilderCase> Cases()
{
    const auto refused = std::nullopt;
    // Each expected string is a count byte, then each command's length and bytes: the erase 80 0E
    // 00 00 00 gives 01 05, and 00 means nothing to send. A file size adds the shape's overhead to
    // records times length: 0A20 is 0x0A × 0x20 = 0x140, sent as 0144 for linear files and 014E
    // for cyclic and directory ones. The byte after 0016 is 01 only when option2 starts with
    // upper-case UK.
    return {
        {"erase", [](char* o) { return Card("1.1").DelCardCmd(o); }, "0105800E000000"},
        // Directories by version.
        {"MF on 1.1: no name, size 1D, attributes 1F FF..",
         [](char* o) { return Card("1.1").CreateDFCmd(0, "3F00", "A0", 0x0800, o); },
         "011E80E03F001900001D1FFFFFFFFFFF" + kNoName},
        {"DF on 1.2: the name padded with FF, the caller's size",
         [](char* o) { return Card("1.2").CreateDFCmd(2, "DF01", "D15600000590", 0x0400, o); },
         "011E80E0DF0119020400" "1FFFFF8206FF" "D15600000590" + std::string(20, 'F')},
        {"DDF on 1.1", [](char* o) { return Card("1.1").CreateDFCmd(1, "DF02", "A000000001", 0x3800, o); },
         "011E80E0DF021901001D" "1F0500020601" "A000000001" + std::string(22, 'F')},
        {"finishing builds nothing", [](char* o) { return Card("1.1").CreateDFCmd(11, "DF01", "A0", 0, o); },
         "00"},
        {"a version neither 1.1 nor 1.2", [](char* o) { return Card("1.3").CreateDFCmd(2, "DF01", "A0", 1, o); },
         refused},
        {"kind 3, which the library refuses",
         [](char* o) { return Card("1.2").CreateDFCmd(3, "DF01", "A0", 0x100, o); }, refused},
        {"a 17-byte name",
         [](char* o) {
             // 34 hex digits make 17 bytes, one more than the 16-byte name field that the
             // directory cases pad with FF.
             return Card("1.2").CreateDFCmd(2, "DF01", "A0000000031010A0000000031010AABBCC", 1, o);
         },
         refused},
        {"an odd name", [](char* o) { return Card("1.2").CreateDFCmd(2, "DF01", "A00", 1, o); }, refused},
        // Files: the size carries each shape's overhead.
        {"linear 0A20 asks 324", [](char* o) { return Ef("1.1", "LIN", "0A20", nullptr, kAccess, o); },
         "011080E000160B060144F0F1020016000A20"},
        {"cyclic 0A20 asks 334", [](char* o) { return Ef("1.1", "CYC", "0A20", nullptr, kAccess, o); },
         "011080E000160B05014EF0F1020016000A20"},
        {"directory records 0A20 ask 334", [](char* o) { return Ef("1.1", "DIR", "0A20", nullptr, kAccess, o); },
         "011080E000160B03014EF0F1020016000A20"},
        {"variable 0A0100 asks 010E", [](char* o) { return Ef("1.2", "VAR", "0A0100", nullptr, kAccess, o); },
         "011080E000160B07010EF0F1020016000A01"},
        {"binary with option2 UK", [](char* o) { return Ef("1.2", "BIN", "0020", "UK", kAccess, o); },
         "011080E000160B080020F0F1020016010020"},
        {"option2 UKX still sets the flag", [](char* o) { return Ef("1.2", "BIN", "0020", "UKX", kAccess, o); },
         "011080E000160B080020F0F1020016010020"},
        {"option2 uk does not", [](char* o) { return Ef("1.2", "BIN", "0020", "uk", kAccess, o); },
         "011080E000160B080020F0F1020016000020"},
        {"key file on 1.1", [](char* o) { return Card("1.1").CreateEFCmd("KEY", "0007", "0000", 0, nullptr, 0, 0, nullptr, o); },
         "010780E00000023F07"},
        {"key file on 1.2 builds nothing",
         [](char* o) { return Card("1.2").CreateEFCmd("KEY", "0007", "0000", 0, nullptr, 0, 0, nullptr, o); }, "00"},
        {"key file on another version",
         [](char* o) { return Card("").CreateEFCmd("KEY", "0007", "0000", 0, nullptr, 0, 0, nullptr, o); }, refused},
        {"a type this COS cannot create", [](char* o) { return Ef("1.1", "ABC", "0020", nullptr, kAccess, o); },
         refused},
        {"no access rights", [](char* o) { return Ef("1.1", "BIN", "0020", nullptr, nullptr, o); }, refused},
        {"a variable file too large", [](char* o) { return Ef("1.1", "VAR", "FFFFFF", nullptr, kAccess, o); },
         refused},
        // Keys: the skip rules and the PIN file.
        {"DTK of card level builds nothing", [](char* o) { return Install("1.1", 16, "DTK", "01", 0, kKey16, o); },
         "00"},
        {"PIN of 3 bytes: the block padded with FF",
         [](char* o) { return Card("1.1").WriteKeyCmd(3, "PIN", "00", 0, 3, "123456", 1, nullptr, o); },
         "011180E02F020C3A03123456FFFFFFFFFF3306"},
        {"PIN of card level builds nothing",
         [](char* o) { return Card("1.1").WriteKeyCmd(3, "PIN", "00", 0, 3, "123456", 0, nullptr, o); }, "00"},
        {"install without the challenge",
         [](char* o) { return Card("1.1").WriteKeyCmd(16, "EXK", "00", 0, 8, kKey16, 0, kProtectingKey.c_str(), o); },
         refused},
        {"install of a 12-byte key",
         [](char* o) { return Install("1.1", 12, "DPK", "01", 1, "00112233445566778899AABB", o); }, refused},
        {"install of a key shorter than its length",
         [](char* o) { return Install("1.1", 16, "DPK", "01", 1, "0011", o); }, refused},
        {"reset information", [](char* o) { return Card("1.1").CreateResetCmd("8C00312E318643111111111111", o); },
         "011480E02F010F2D01" "8C00312E318643111111111111"},
        {"reset information of 24 digits",
         [](char* o) { return Card("1.1").CreateResetCmd("8C00312E3186431111111111", o); }, refused},
        {"purse", [](char* o) { return Card("1.2").CreateEDCmd(o); }, "010B80E0EF01062F1B1C1D1E00"},
    };
}

class CRICCardBuilds : public testing::TestWithParam<BuilderCase> {};

TEST_P(CRICCardBuilds, ExactCommandString)
{
    GetParam().Check();
}

INSTANTIATE_TEST_SUITE_P(Driver, CRICCardBuilds, testing::ValuesIn(Cases()), CaseName());

struct InstallCase {
    const char* name;
    int keyLen;
    const char* keyType;
    const char* keyId;
    int keyMode;
    const char* key;
    const char* attributes;  // block B as the card decrypts it
};

TEST(CRICCardInstall, CryptogramAndMacMatchAnIndependentComputation)
{
    // The first attribute byte follows the key type (EXK 1F, DTK 1D, DLK 1B, DPK 1C, DSK 1E), and
    // for STK it is the identifier 85 with its top bit cleared, 05; the fifth byte is 02 for EXK
    // and STK and 00 for the others. The 8-byte DPK gives 7 + 8 = 15 bytes, padded to 16.
    const InstallCase cases[] = {
        {"master key", 16, "EXK", "00", 0, kKey16, "1F30F0F0020155"},
        {"EXK of any mode is the master key", 16, "EXK", "07", 1, kKey16, "1F30F0F0020155"},
        {"DTK of application level", 16, "DTK", "01", 1, kKey16, "1D36F0F0000155"},
        {"DLK", 16, "DLK", "01", 1, kKey16, "1B38F0F0000155"},
        {"DPK of 8 bytes", 8, "DPK", "01", 1, "3A7D5E19C2B84F60", "1C37F0F0000155"},
        {"DSK", 16, "DSK", "01", 2, kKey16, "1E35F0F0000155"},
        {"STK under its identifier, top bit cleared", 16, "STK", "85", 1, kKey16, "0539F0F0020155"},
    };
    for (const InstallCase& c : cases) {
        char out[1000] = {};
        // Install passes the protecting key and kChallenge, the same pair from which
        // ExpectedInstall derives T.
        ASSERT_EQ(Install("1.1", c.keyLen, c.keyType, c.keyId, c.keyMode, c.key, out), 0) << c.name;
        // The whole string is compared, so count, lengths, header, cryptogram and MAC must all
        // match.
        EXPECT_EQ(std::string(out), ExpectedInstall(c.attributes, c.key)) << c.name;
    }
}

TEST(CRICCardInstall, BothVersionsInstallAlike)
{
    char v11[1000] = {};
    char v12[1000] = {};
    ASSERT_EQ(Install("1.1", 16, "EXK", "00", 0, kKey16, v11), 0);
    ASSERT_EQ(Install("1.2", 16, "EXK", "00", 0, kKey16, v12), 0);
    EXPECT_STREQ(v11, v12);
    // 0x21 command bytes and Lc 0x1C, as traced in ExpectedInstall for a 16-byte key.
    EXPECT_EQ(std::string(v11).substr(0, 14), "012184D401001C");
}

TEST(CRICCardInstall, AnotherChallengeGivesAnotherCryptogram)
{
    char first[1000] = {};
    char second[1000] = {};
    ASSERT_EQ(Install("1.1", 16, "EXK", "00", 0, kKey16, first), 0);
    const std::string other = kProtectingKey + "FEDCBA9876543210";
    // The same call as Install, except for the challenge half of the master key text.
    ASSERT_EQ(Card("1.1").WriteKeyCmd(16, "EXK", "00", 1, 5, kKey16, 0, other.c_str(), second), 0);
    EXPECT_STRNE(first, second);
}

}  // namespace
