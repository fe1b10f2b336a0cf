// The TECSUN card driver over the real stand-ins: its size tables, access
// modes and size conversions, as they show in the command strings libtedll
// builds.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "BuilderCase.h"
#include "CaseName.h"
#include "card/TEICCard.h"

namespace {

// Checks the TECSUN driver by the command strings it gets back from libtedll. A table test pins
// DirectorySize. A parameterized suite hands each BuilderCase lambda a buffer and compares the
// exact string, or expects a refusal. One TEICCard is shared through Card(), so every case runs on
// the same instance. Expected strings open with a command count, and each command opens with its
// byte length: in 010B80E03F0006380800F0F2A0 the 01 is one command and the 0B is the eleven bytes
// after it, so 00 is the string for no command.
constexpr const char* kKey16 = "00112233445566778899AABBCCDDEEFF";

TEICCard& Card()
{
    static TEICCard card;
    return card;
}

// Fills in 0 for the argument between option2 and option4, so no case varies it. In the cases, the
// last four digits of the six-digit access text appear after the mode byte: F0F1F2 gives F1F2 and
// F0F0F2 gives F0F2.
int Ef(const char* type, const char* size, const char* id, int option1, const char* option2,
       int option4, const char* access, char* out)
{
    return Card().CreateEFCmd(type, size, id, option1, option2, 0, option4, access, out);
}

TEST(TEICCard, IsTheTecsunDriver)
{
    EXPECT_EQ(Card().GetCardType(), 0x5445);
}

TEST(TEICCard, DirectorySizesByIdentifierThenByKind)
{
    struct Row {
        int kind;
        const char* fileId;
        std::uint16_t size;
    };
    // The rows show the identifier settles most sizes. DF041 still gets DF04's 0x990, kind 7 on
    // DF04 gets it too, and a null identifier of kind 2 falls back to 0x700. Yet kinds 3 and -1
    // give 0 even for DF05, whose kind-2 size is 0x700.
    const Row rows[] = {
        {0, "3F00", 0x800}, {1, "DF10", 0x3900}, {2, "DF05", 0x700}, {2, "DF01", 0x600},
        {2, "DF02", 0x600}, {1, "DF03", 0x600},  {2, "DF04", 0x990}, {2, "DF0C", 0x500},
        {0, "DF0D", 0x500}, {3, "DF05", 0},      {-1, "DF05", 0},    {7, "DF04", 0x990},
        {2, "DF041", 0x990}, {2, nullptr, 0x700},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TEICCard::DirectorySize(row.kind, row.fileId), row.size)
            << row.kind << " " << (row.fileId != nullptr ? row.fileId : "(null)");
}

std::vector<BuilderCase> Cases()
{
    // A case holding refused in place of a string expects the builder to fail.
    const auto refused = std::nullopt;
    // The size in a directory command comes from the table, not the caller: the MF passes 0x1234
    // and still asks 0800. option1 becomes the mode byte after the size: 0 gives 0, or 2 when
    // option2 is given, and 1, 2, 3 give 1, 3, 4, while 4 is refused. Option4 5 ends the command
    // with 05, option4 1 with 00. A key count of 0A00 would need 2560 × 26 = 66560 bytes, past a
    // 16-bit size.
    return {
        {"erase", [](char* o) { return Card().DelCardCmd(o); }, "0105800E000000"},
        {"MF asks 0800", [](char* o) { return Card().CreateDFCmd(0, "3F00", "A0", 0x1234, o); },
         "010B80E03F0006380800F0F2A0"},
        {"DF04 asks 0990", [](char* o) { return Card().CreateDFCmd(2, "DF04", "D15600000590", 0, o); },
         "011080E0DF040B380990F0F2D15600000590"},
        {"DF05 asks 0700", [](char* o) { return Card().CreateDFCmd(2, "DF05", "A0", 0, o); },
         "010B80E0DF0506380700F0F2A0"},
        {"DDF asks 3900", [](char* o) { return Card().CreateDFCmd(1, "DF10", "A0", 0, o); },
         "010B80E0DF1006383900F0F2A0"},
        {"finishing the MF builds nothing", [](char* o) { return Card().CreateDFCmd(10, "3F00", "A0", 0, o); }, "00"},
        {"finishing a DDF builds nothing", [](char* o) { return Card().CreateDFCmd(11, "DF01", "A0", 0, o); }, "00"},
        {"finishing a DF builds nothing", [](char* o) { return Card().CreateDFCmd(12, "DF01", "A0", 0, o); }, "00"},
        {"kind 3 of an identifier without a size",
         [](char* o) { return Card().CreateDFCmd(3, "DF05", "A0", 0x100, o); }, refused},
        // Files.
        {"key file of 7 keys asks 00b6, mode 0",
         [](char* o) { return Ef("KEY", "0007", "0001", 0, nullptr, 0, nullptr, o); },
         "010C80E00001073F00B600000000"},
        {"variable file 0A0100 asks 010a",
         [](char* o) { return Ef("VAR", "0A0100", "0019", 1, nullptr, 0, "F0F0F2", o); },
         "010C80E00019072C010A01F0F219"},
        {"the record sizes pass as CreateEF swapped them",
         [](char* o) { return Ef("LIN", "140A", "0016", 1, nullptr, 0, "F0F1F2", o); },
         "010C80E00016072A140A01F1F216"},
        {"the driver itself swaps nothing: 0A14 is records of 0A bytes, 14 of them",
         [](char* o) { return Ef("CYC", "0A14", "0018", 1, nullptr, 0, "F0F1F2", o); },
         "010C80E00018072E0A1401F1F218"},
        {"directory records become linear",
         [](char* o) { return Ef("DIR", "140A", "0017", 1, nullptr, 0, "F0F1F2", o); },
         "010C80E00017072A140A01F1F217"},
        {"option1 0 with option2 is mode 2",
         [](char* o) { return Ef("BIN", "0020", "0015", 0, "X", 0, "F0F1F2", o); },
         "010C80E0001507280020" "02F1F215"},
        {"option1 0 without option2 is mode 0",
         [](char* o) { return Ef("BIN", "0020", "0015", 0, nullptr, 0, "F0F1F2", o); },
         "010C80E0001507280020" "00F1F215"},
        {"option1 2 is mode 3", [](char* o) { return Ef("BIN", "0020", "0015", 2, nullptr, 0, "F0F1F2", o); },
         "010C80E0001507280020" "03F1F215"},
        {"option1 3 is mode 4", [](char* o) { return Ef("BIN", "0020", "0015", 3, nullptr, 0, "F0F1F2", o); },
         "010C80E0001507280020" "04F1F215"},
        {"option1 4 is refused", [](char* o) { return Ef("BIN", "0020", "0015", 4, nullptr, 0, "F0F1F2", o); },
         refused},
        {"option4 1 is passed as 0", [](char* o) { return Ef("BIN", "0020", "EF05", 1, nullptr, 1, "F0F1F2", o); },
         "010C80E0EF0507280020" "01F1F200"},
        {"option4 5 is the short id", [](char* o) { return Ef("BIN", "0020", "EF05", 1, nullptr, 5, "F0F1F2", o); },
         "010C80E0EF0507280020" "01F1F205"},
        {"accessRights too short", [](char* o) { return Ef("BIN", "0020", "0015", 1, nullptr, 0, "F0F1F", o); },
         refused},
        {"a key file too large for its size field",
         [](char* o) { return Ef("KEY", "0A00", "0001", 0, nullptr, 0, nullptr, o); }, refused},
        // Keys pass unchanged.
        {"external authentication key", [](char* o) {
             // Passes level 0 and no master key. The key follows twelve header bytes unchanged, so
             // the length is 0x1C, 12 plus 16. param2 8 shows as the 88 that ends the header.
             return Card().WriteKeyCmd(16, "EXK", "00", 0, 8, kKey16, 0, nullptr, o);
         },
         "011C80D401001730F0F202000088" "00112233445566778899AABBCCDDEEFF"},
        {"reset information", [](char* o) { return Card().CreateResetCmd("0081BF10028649111111111111", o); },
         "011980E02F01142D000D03F0EF00" "0081BF10028649111111111111"},
        {"purse", [](char* o) { return Card().CreateEDCmd(o); }, "010C80E0EF01072F000B00F0F000"},
    };
}

// Each BuilderCase from Cases() becomes one test, named through CaseName.
class TEICCardBuilds : public testing::TestWithParam<BuilderCase> {};

TEST_P(TEICCardBuilds, ExactCommandString)
{
    GetParam().Check();
}

INSTANTIATE_TEST_SUITE_P(Driver, TEICCardBuilds, testing::ValuesIn(Cases()), CaseName());

}  // namespace
