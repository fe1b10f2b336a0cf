// The Watchdata card driver over the real stand-ins, found through
// SICARD_DRIVER_PATH: what it makes of the library's file and key
// descriptions shows in the command strings libqtzcos builds from them.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "BuilderCase.h"
#include "CaseName.h"
#include "card/WDICCard.h"

namespace {

// Checks the Watchdata driver, which loads libgenecos and libqtzcos from SICARD_DRIVER_PATH, by
// the exact strings it returns. It covers the size arithmetic for key and variable files, the
// directory and key steps it skips with 00, and how it rewrites IRK identifiers. One WDICCard is
// shared through Card(), and Ef and Key fix every argument the cases leave alone. Compared with
// the TECSUN strings, these EF commands carry no mode byte after the size, so each is one byte
// shorter: 0B instead of 0C.
constexpr const char* kKey16 = "00112233445566778899AABBCCDDEEFF";

WDICCard& Card()
{
    static WDICCard card;
    return card;
}

// Access is always F0F0 and shows unchanged after the size. The identifier's last byte ends the
// command, as 0015 ends with 15.
int Ef(const char* type, const char* size, char* out, const char* id = "0015")
{
    return Card().CreateEFCmd(type, size, id, 0, nullptr, 0, 0, "F0F0", out);
}

// Key length 16 with kKey16 and no master key. In the expected headers, param2 appears doubled in
// the last byte, as 8 gives 88 and 5 gives 55.
int Key(const char* type, const char* id, int param1, int param2, int mode, char* out)
{
    return Card().WriteKeyCmd(16, type, id, param1, param2, kKey16, mode, nullptr, out);
}

TEST(WDICCard, IsTheWatchdataDriver)
{
    EXPECT_EQ(Card().GetCardType(), 0x5744);
}

TEST(WDICCard, FindsItsLibrariesOnTheDriverPath)
{
    // The generic builders come from libgenecos, the issuing ones from libqtzcos.
    ASSERT_NE(Card().Select_File, nullptr);
    // Get_StartDay is only checked for presence; Select_File is then called through the driver's
    // pointer.
    ASSERT_NE(Card().Get_StartDay, nullptr);
    char out[1000] = {};
    ASSERT_EQ(Card().Select_File("DF01", nullptr, out), 0);
    EXPECT_STREQ(out, "010700A4000002DF01");
    ASSERT_EQ(Card().DelCardCmd(out), 0);
    EXPECT_STREQ(out, "0105800E000000");
}

// Key files take 5 + 23 × keys bytes: 7 keys give 166 (00A6), 10 give 235 (00EB), and 0B22 is 2850
// keys, 65555 bytes, past the 16-bit field. Variable files add one to the record size, so 0A0100
// gives 0101 and 0AFFFF overflows.
std::vector<BuilderCase> DriverCases()
{
    // IRK replaces the identifier's last digit with param1 minus 1: 01 with 3 becomes 02, and 11
    // with 1 becomes 10. param1 0 yields no digit, and INT_MAX, INT_MIN and an empty identifier
    // are refused as well. PUK is written only at mode 0; at mode 1 the step gives 00.
    return {
        // Key files: 23 bytes a key after a 5-byte header.
        {"key file of 7 keys asks for 00a6", [](char* o) { return Ef("KEY", "0007", o, "0000"); },
         "010B80E00000063F00A6F0F000"},
        {"key file of 10 keys asks for 00eb", [](char* o) { return Ef("KEY", "000A", o, "0000"); },
         "010B80E00000063F00EBF0F000"},
        // Variable records: the size after the count, one byte more.
        {"variable file 0A0100 asks for 0101", [](char* o) { return Ef("VAR", "0A0100", o, "0019"); },
         "010B80E00019062C0101F0F019"},
        {"directory records become a linear file", [](char* o) { return Ef("DIR", "0A14", o, "0016"); },
         "010B80E00016062A0A14F0F016"},
        {"cyclic sizes pass unchanged", [](char* o) { return Ef("CYC", "0517", o, "0018"); },
         "010B80E00018062E0517F0F018"},
        {"binary size passes unchanged", [](char* o) { return Ef("BIN", "0020", o); },
         "010B80E00015062800" "20F0F015"},
        {"binary size: only the first four digits", [](char* o) { return Ef("BIN", "002000", o); },
         "010B80E00015062800" "20F0F015"},
        {"a key file too large for its size field", [](char* o) { return Ef("KEY", "0B22", o, "0000"); },
         std::nullopt},
        {"a variable file too large", [](char* o) { return Ef("VAR", "0AFFFF", o, "0019"); }, std::nullopt},
        {"a variable size of fewer than 6 digits", [](char* o) { return Ef("VAR", "0A01", o, "0019"); },
         std::nullopt},
        {"a type the card has not", [](char* o) { return Ef("XYZ", "0010", o); }, std::nullopt},
        {"a short size", [](char* o) { return Ef("BIN", "010", o); }, std::nullopt},
        {"a null type", [](char* o) { return Ef(nullptr, "0010", o); }, std::nullopt},
        // Directories: the MF and the finishing steps send nothing.
        {"MF builds nothing", [](char* o) { return Card().CreateDFCmd(0, "3F00", "A0", 0x33, o); }, "00"},
        {"finishing the MF builds nothing", [](char* o) { return Card().CreateDFCmd(10, "3F00", "A0", 0, o); },
         "00"},
        {"finishing a DDF builds nothing", [](char* o) { return Card().CreateDFCmd(11, "DF01", "A0", 0, o); },
         "00"},
        {"finishing a DF builds nothing", [](char* o) { return Card().CreateDFCmd(12, "DF01", "A0", 0, o); },
         "00"},
        {"a DF with its reserved size",
         [](char* o) { return Card().CreateDFCmd(2, "DF01", "D15600000590", 0x0800, o); },
         "011080E0DF010B380800F0F2D15600000590"},
        {"a DDF", [](char* o) { return Card().CreateDFCmd(1, "DF02", "A000000001", 0x3800, o); },
         "010F80E0DF020A383800F0F2A000000001"},
        // Keys.
        {"master key", [](char* o) { return Key("EXK", "00", 0, 8, 0, o); },
         "011C80D401001730F0F202000088" "00112233445566778899AABBCCDDEEFF"},
        {"IRK: number 3 of key 01 is identifier 02, version 1",
         [](char* o) { return Key("IRK", "01", 3, 5, 0, o); },
         "011C80D401021734F0F200010055" "00112233445566778899AABBCCDDEEFF"},
        {"IRK: number 1 is the digit 0", [](char* o) { return Key("IRK", "11", 1, 5, 0, o); },
         "011C80D401101734F0F200010055" "00112233445566778899AABBCCDDEEFF"},
        {"IRK: a number that makes no digit", [](char* o) { return Key("IRK", "01", 0, 5, 0, o); },
         std::nullopt},
        {"IRK: the largest number", [](char* o) { return Key("IRK", "01", INT_MAX, 5, 0, o); }, std::nullopt},
        {"IRK: the smallest number", [](char* o) { return Key("IRK", "01", INT_MIN, 5, 0, o); }, std::nullopt},
        {"IRK: no identifier", [](char* o) { return Key("IRK", "", 1, 5, 0, o); }, std::nullopt},
        {"PUK of application level is not written", [](char* o) { return Key("PUK", "00", 1, 5, 1, o); }, "00"},
        {"PUK of card level is written", [](char* o) { return Key("PUK", "00", 1, 5, 0, o); },
         "011C80D401001732F0F200010055" "00112233445566778899AABBCCDDEEFF"},
        {"purchase key, level not in the command", [](char* o) { return Key("DPK", "01", 1, 0, 1, o); },
         "011C80D401011737F0F200010000" "00112233445566778899AABBCCDDEEFF"},
        {"a key type the card has not", [](char* o) { return Key("XYZ", "01", 1, 0, 1, o); }, std::nullopt},
        {"reset information", [](char* o) { return Card().CreateResetCmd("00902955418693150001234567", o); },
         "011880E02F01132D000DF0EF0000902955418693150001234567"},
        {"purse", [](char* o) { return Card().CreateEDCmd(o); }, "010B80E0EF01062F000BF0F000"},
    };
}

class WDICCardBuilds : public testing::TestWithParam<BuilderCase> {};

TEST_P(WDICCardBuilds, ExactCommandString)
{
    GetParam().Check();
}

INSTANTIATE_TEST_SUITE_P(Driver, WDICCardBuilds, testing::ValuesIn(DriverCases()), CaseName());

// A null buffer fails before any check of whether there is anything to send. The same two calls
// with a real buffer give 00 in the cases above.
TEST(WDICCard, RefusesANullBufferEvenWhenNothingIsToBeSent)
{
    EXPECT_NE(Card().CreateDFCmd(0, "3F00", "A0", 0x33, nullptr), 0);
    EXPECT_NE(Card().WriteKeyCmd(16, "PUK", "00", 1, 5, kKey16, 1, nullptr, nullptr), 0);
}

}  // namespace
