// The Mingwah card driver over the real stand-ins, found through
// SICARD_DRIVER_PATH: its fixed sizes, access conditions, finishing strings
// and skip rules, as they show in the command strings libciccard builds.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "BuilderCase.h"
#include "CaseName.h"
#include "card/MWICCard.h"

namespace {

// Sixteen-byte key as 32 hex digits; each key case that builds a command expects it verbatim as
// the last 32 characters, kept as a separate literal in the expected string.
constexpr const char* kKey16 = "00112233445566778899AABBCCDDEEFF";
constexpr const char* kAccess = "F0F1F2F3";  // characters 3 and 5: '1' and '2'

// Constructed on first call and shared by every case of the file, so all cases, including the
// parameterised ones, drive one instance.
MWICCard& Card()
{
    static MWICCard card;
    return card;
}

// Passes 0 as CreateEFCmd's fourth and seventh arguments, leaving type, size, identifier, option2,
// option3 and the access string to the case; the return value is the builder's status and out
// receives the text.
int Ef(const char* type, const char* size, const char* id, const char* option2, int option3,
       const char* access, char* out)
{
    return Card().CreateEFCmd(type, size, id, 0, option2, option3, 0, access, out);
}

// Always writes kKey16 as a 16-byte key with 1 and 5 after the identifier and a null eighth
// argument, so only key type, identifier and mode vary between cases.
int Key(const char* type, const char* id, int mode, char* out)
{
    return Card().WriteKeyCmd(16, type, id, 1, 5, kKey16, mode, nullptr, out);
}

// Card type 0x4D57 is checked first; Select_File must then be non-null and, for DF01 with a null
// second argument, return 0 with a string ending in DF01.
TEST(MWICCard, IsTheMingwahDriverWithTheGenericBuilders)
{
    EXPECT_EQ(Card().GetCardType(), 0x4D57);
    ASSERT_NE(Card().Select_File, nullptr);
    char out[1000] = {};
    ASSERT_EQ(Card().Select_File("DF01", nullptr, out), 0);
    EXPECT_STREQ(out, "010700A4000002DF01");
}

// CreateDFCmd kinds 0 to 2 create and 10 to 12 finish, and kind 3 is refused. Kind 10 writes 3F00
// twice even when given DF07, while 11 and 12 repeat the identifier passed, which must be four hex
// digits. Skipped key steps expect the string 00 rather than a refusal, and DPK and DLK carry 00
// where STK keeps its own identifier 02.
std::vector<BuilderCase> Cases()
{
    // No expected value marks a case whose call must be refused.
    const auto refused = std::nullopt;
    // With kAccess, the BIN cases put 11 and 22 after the size 0020 when option2 and option3 are
    // both absent or both set. A null option2 with option3 set gives 0F then 22, and option2 with
    // option3 zero gives 22 then 0F. An access string as short as F0F1 is refused.
    return {
        {"erase", [](char* o) { return Card().DelCardCmd(o); }, "0105800E000000"},
        // Directories: fixed sizes whatever the caller asks.
        {"MF", [](char* o) { return Card().CreateDFCmd(0, "3F00", "A0", 0x1234, o); },
         "011980E00000143F0070002F2F315041592E5359532E4444463031"},
        {"DDF reserves 3800", [](char* o) { return Card().CreateDFCmd(1, "DF01", "D15600000590", 0x0100, o); },
         "011280E001000DDF010138002F2FD15600000590"},
        {"DF reserves 0700", [](char* o) { return Card().CreateDFCmd(2, "DF02", "A0", 0x4000, o); },
         "010D80E0010008DF020207002F2FA0"},
        {"finishing the MF", [](char* o) { return Card().CreateDFCmd(10, "DF07", "A0", 0, o); },
         "020700A40000023F000780E00001023F00"},
        {"finishing a DDF", [](char* o) { return Card().CreateDFCmd(11, "DF01", "A0", 0, o); },
         "020700A4000002DF010780E0010102DF01"},
        {"finishing a DF", [](char* o) { return Card().CreateDFCmd(12, "DF03", nullptr, 0, o); },
         "020700A4000002DF030780E0010102DF03"},
        {"finishing a DF of a 3-digit identifier", [](char* o) { return Card().CreateDFCmd(12, "DF0", nullptr, 0, o); },
         refused},
        {"finishing a DF of a non-hex identifier",
         [](char* o) { return Card().CreateDFCmd(12, "DFXY", nullptr, 0, o); }, refused},
        {"kind 3", [](char* o) { return Card().CreateDFCmd(3, "DF01", "A0", 0x100, o); }, refused},
        // Files: sizes and types.
        {"key file of 7 keys asks 0719 with conditions 0F and 00",
         [](char* o) { return Ef("KEY", "0007", "0000", nullptr, 0, nullptr, o); },
         "010D80E002000800003F07190F0000"},
        {"variable file 0A0100 asks 010b", [](char* o) { return Ef("VAR", "0A0100", "0019", nullptr, 0, nullptr, o); },
         "010D80E002000800192C010B0F0F19"},
        {"directory records become linear", [](char* o) { return Ef("DIR", "0A14", "0016", nullptr, 0, nullptr, o); },
         "010D80E002000800162A0A140F0F16"},
        {"variable file of too large a space",
         [](char* o) { return Ef("VAR", "0AFFFA", "0019", nullptr, 0, nullptr, o); }, refused},
        // Access conditions.
        {"both conditions from accessRights",
         [](char* o) { return Ef("BIN", "0020", "0015", nullptr, 0, kAccess, o); },
         "010D80E0020008001528002011" "2215"},
        {"no option2 but option3: free read",
         [](char* o) { return Ef("BIN", "0020", "0015", nullptr, 1, kAccess, o); },
         "010D80E002000800152800200F2215"},
        {"option2 without option3: free update",
         [](char* o) { return Ef("BIN", "0020", "0015", "X", 0, kAccess, o); },
         "010D80E00200080015280020220F15"},
        {"option2 and option3", [](char* o) { return Ef("BIN", "0020", "0015", "X", 1, kAccess, o); },
         "010D80E0020008001528002011" "2215"},
        {"accessRights too short", [](char* o) { return Ef("BIN", "0020", "0015", nullptr, 0, "F0F1", o); },
         refused},
        {"a type the card has not", [](char* o) { return Ef("XYZ", "0020", "0015", nullptr, 0, nullptr, o); },
         refused},
        // Keys.
        {"master key", [](char* o) { return Key("EXK", "00", 0, o); },
         "011C80D4010017300F2F02010055" "00112233445566778899AABBCCDDEEFF"},
        {"EXK of application level is not written", [](char* o) { return Key("EXK", "01", 1, o); }, "00"},
        {"PIN of level 2 is not written",
         [](char* o) { return Card().WriteKeyCmd(3, "PIN", "00", 0, 3, "123456", 2, nullptr, o); }, "00"},
        {"PUK of level 3 is not written", [](char* o) { return Key("PUK", "00", 3, o); }, "00"},
        {"PIN of level 1", [](char* o) { return Card().WriteKeyCmd(3, "PIN", "01", 0, 3, "123456", 1, nullptr, o); },
         "010F80D401010A310F2F01000033123456"},
        {"DPK goes under 00 whatever keyId", [](char* o) { return Key("DPK", "05", 1, o); },
         "011C80D4010017370F2F00010055" "00112233445566778899AABBCCDDEEFF"},
        {"DLK goes under 00", [](char* o) { return Key("DLK", "03", 1, o); },
         "011C80D4010017380F2F00010055" "00112233445566778899AABBCCDDEEFF"},
        {"STK keeps its identifier", [](char* o) { return Key("STK", "02", 1, o); },
         "011C80D4010217330F2F00010055" "00112233445566778899AABBCCDDEEFF"},
        {"no key identifier", [](char* o) { return Key("STK", "", 1, o); }, refused},
        {"reset information", [](char* o) { return Card().CreateResetCmd("00811820018638111111111111", o); },
         "011A80E00200152F012D000D0FF000" "00811820018638111111111111"},
        {"purse", [](char* o) { return Card().CreateEDCmd(o); }, "010D80E0020008EF012F000B0F0F00"},
    };
}

class MWICCardBuilds : public testing::TestWithParam<BuilderCase> {};

TEST_P(MWICCardBuilds, ExactCommandString)
{
    // All checking of a case lives in BuilderCase::Check.
    GetParam().Check();
}

// CaseName turns each case into its test's name, so a failure names the case it came from.
INSTANTIATE_TEST_SUITE_P(Driver, MWICCardBuilds, testing::ValuesIn(Cases()), CaseName());

}  // namespace
