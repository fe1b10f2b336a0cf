// The Mingwah issuing builders of libciccard.so: exact command strings for
// valid calls, refusals with nothing written for malformed ones.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "BuilderCase.h"
#include "CaseName.h"
#include "MakerLibrary.h"
#include "ciccard/ciccard.h"

namespace {

// Resolves each builder of the library by name once. lib is declared first because members
// initialise in declaration order, so every Get below runs on a constructed lib.
struct Ciccard {
    MakerLibrary lib{"ciccard"};
    // Takes only the output buffer and must give one 5-byte command: the count 01, then the length
    // 05.
    CIC_Del_CardFn Del_Card = lib.Get<CIC_Del_CardFn>("Del_Card");
    CIC_Create_MFFn Create_MF = lib.Get<CIC_Create_MFFn>("Create_MF");
    // The identifier 3F00 is refused here, so a DDF cannot reuse the MF's identifier. The size
    // 0x3800 reappears as the bytes 38 00 in the expected text.
    CIC_Create_DDFFn Create_DDF = lib.Get<CIC_Create_DDFFn>("Create_DDF");
    // Hex arguments may be lower case and come out upper case, so "df02" gives DF02. A size of 0,
    // a name over 16 bytes and a null name are refused.
    CIC_Create_DFFn Create_DF = lib.Get<CIC_Create_DFFn>("Create_DF");
    // Gives two commands, hence the count 02 and two 7-byte entries. The text equals what
    // CommandBatch makes of a select of 3F00 followed by a create of 3F00.
    CIC_Create_MF_EndFn Create_MF_End = lib.Get<CIC_Create_MF_EndFn>("Create_MF_End");
    // Gives the same pair of commands for a named directory. It refuses 3F00, a null identifier
    // and anything but four digits.
    CIC_Create_DF_EndFn Create_DF_End = lib.Get<CIC_Create_DF_EndFn>("Create_DF_End");
    CIC_Create_EFFn Create_EF = lib.Get<CIC_Create_EFFn>("Create_EF");
    // The data length grows by the key alone: 0x17 = 7 + 16, 0x0A = 7 + 3 and 0x0F = 7 + 8 for the
    // 16-, 3- and 8-byte keys. A 12-byte key, lower-case type text and an error counter of 16 are
    // refused.
    CIC_Write_KEYFn Write_KEY = lib.Get<CIC_Write_KEYFn>("Write_KEY");
    // Takes exactly 26 hex digits, which is 13 bytes, so the data length is 0x15 = 21 = 8 + 13.
    // Text of 25 digits, or with a non-hex digit, is refused.
    CIC_Create_ResetFn Create_Reset = lib.Get<CIC_Create_ResetFn>("Create_Reset");
    CIC_Create_EDFn Create_ED = lib.Get<CIC_Create_EDFn>("Create_ED");
};

// One shared instance is built on first use, so the library is opened and its symbols are resolved
// once for all rows. The case lambdas call C() only when a row runs, not when the list is made.
const Ciccard& C()
{
    static const Ciccard ciccard;
    return ciccard;
}

// 32 hex digits, the 16 bytes that the master-key row declares as its key length.
constexpr const char* kKey16 = "00112233445566778899AABBCCDDEEFF";
// 26 hex digits. The refused rows drop one digit, or replace the last one with X, so that the
// length check and the hex check are each tested.
constexpr const char* kResetInfo = "00811820018638111111111111";

// Moves option1 to the end with a default of 0. Only the binary row, which checks that option1 is
// ignored, then has to pass it; every other argument goes to the library in the library's own
// order.
int Ef(const char* type, const char* size, const char* id, const char* access1,
       const char* access2, int option4, char* out, int option1 = 0)
{
    return C().Create_EF(type, size, id, option1, access1, access2, option4, out);
}

// Valid rows carry their exact text. The EF rows pin the size rules: a variable file needs a size
// above 0x0B. A key file's size is the key count, then the slot size, so 0718 and 0019 are
// refused. Sizes, conditions and identifiers must each have their exact digit count.
std::vector<BuilderCase> Cases()
{
    // An empty expectation marks a row whose call must be refused, with nothing written to the
    // buffer.
    const auto refused = std::nullopt;
    return {
        {"erase", [](char* o) { return C().Del_Card(o); }, "0105800E000000"},
        {"MF", [](char* o) { return C().Create_MF(o); },
         "011980E00000143F0070002F2F315041592E5359532E4444463031"},
        {"DDF", [](char* o) { return C().Create_DDF("DF01", "D15600000590", 0x3800, o); },
         "011280E001000DDF010138002F2FD15600000590"},
        {"DF, lower case", [](char* o) { return C().Create_DF("df02", "a0", 0x0700, o); },
         "010D80E0010008DF020207002F2FA0"},
        {"finish the MF", [](char* o) { return C().Create_MF_End(o); },
         "020700A40000023F000780E00001023F00"},
        {"finish a DF", [](char* o) { return C().Create_DF_End("DF01", o); },
         "020700A4000002DF010780E0010102DF01"},
        {"binary file, option1 ignored, short id from the identifier",
         [](char* o) { return Ef("BIN", "0020", "0015", "0F", "1F", 0, o, 0x77); },
         "010D80E002000800152800200F1F15"},
        {"linear file", [](char* o) { return Ef("LIN", "0A14", "0016", "11", "22", 0, o); },
         "010D80E002000800162A0A14112216"},
        {"cyclic file, explicit short id",
         [](char* o) { return Ef("CYC", "FE01", "0018", "2F", "F0", 3, o); },
         "010D80E002000800182EFE012FF003"},
        {"variable file: the header and one byte",
         [](char* o) { return Ef("VAR", "000C", "0019", "0F", "0F", 0, o); },
         "010D80E002000800192C000C0F0F19"},
        {"key file of 7 keys, no short id",
         [](char* o) { return Ef("KEY", "0719", "0000", "0F", "00", 5, o); },
         "010D80E002000800003F07190F0000"},
        {"master key", [](char* o) { return C().Write_KEY(16, "EXK", "00", 0, 8, kKey16, 0, o); },
         "011C80D4010017300F2F02000088" "00112233445566778899AABBCCDDEEFF"},
        {"PIN of 3 bytes", [](char* o) { return C().Write_KEY(3, "PIN", "00", 0, 3, "123456", 1, o); },
         "010F80D401000A310F2F01000033123456"},
        {"purchase key of 8 bytes",
         [](char* o) { return C().Write_KEY(8, "DPK", "00", 2, 0, "3A7D5E19C2B84F60", 1, o); },
         "011480D401000F370F2F000201003A7D5E19C2B84F60"},
        {"reset information", [](char* o) { return C().Create_Reset(kResetInfo, o); },
         "011A80E00200152F012D000D0FF000" "00811820018638111111111111"},
        {"purse", [](char* o) { return C().Create_ED(o); }, "010D80E0020008EF012F000B0F0F00"},

        {"MF into no buffer", [](char*) { return C().Create_MF(nullptr); }, refused},
        {"DDF with the MF's identifier", [](char* o) { return C().Create_DDF("3F00", "A0", 1, o); }, refused},
        {"DF of size 0", [](char* o) { return C().Create_DF("DF01", "A0", 0, o); }, refused},
        {"DF of a 17-byte name",
         [](char* o) { return C().Create_DF("DF01", "A0000000031010A0000000031010AABBCC", 1, o); }, refused},
        {"DF of no name", [](char* o) { return C().Create_DF("DF01", nullptr, 1, o); }, refused},
        {"finishing the MF as a DF", [](char* o) { return C().Create_DF_End("3F00", o); }, refused},
        {"finishing no directory", [](char* o) { return C().Create_DF_End(nullptr, o); }, refused},
        {"finishing a 3-digit identifier", [](char* o) { return C().Create_DF_End("DF0", o); }, refused},
        {"file type DIR", [](char* o) { return Ef("DIR", "0A14", "0016", "0F", "0F", 0, o); }, refused},
        {"variable file no larger than its header",
         [](char* o) { return Ef("VAR", "000B", "0019", "0F", "0F", 0, o); }, refused},
        {"key file of 24-byte slots", [](char* o) { return Ef("KEY", "0718", "0000", "0F", "00", 0, o); },
         refused},
        {"key file of no key", [](char* o) { return Ef("KEY", "0019", "0000", "0F", "00", 0, o); }, refused},
        {"linear file of FF records", [](char* o) { return Ef("LIN", "FF14", "0016", "0F", "0F", 0, o); },
         refused},
        {"binary of 6 digits", [](char* o) { return Ef("BIN", "000020", "0015", "0F", "0F", 0, o); }, refused},
        {"one-digit condition", [](char* o) { return Ef("BIN", "0020", "0015", "F", "0F", 0, o); }, refused},
        {"no second condition", [](char* o) { return Ef("BIN", "0020", "0015", "0F", nullptr, 0, o); },
         refused},
        {"non-hex condition", [](char* o) { return Ef("BIN", "0020", "0015", "0F", "GG", 0, o); }, refused},
        {"short id 31", [](char* o) { return Ef("BIN", "0020", "0015", "0F", "0F", 31, o); }, refused},
        {"file identifier FFFF", [](char* o) { return Ef("BIN", "0020", "FFFF", "0F", "0F", 0, o); }, refused},
        {"key type lower case", [](char* o) { return C().Write_KEY(16, "exk", "00", 0, 8, kKey16, 0, o); },
         refused},
        {"key of 12 bytes",
         [](char* o) { return C().Write_KEY(12, "DPK", "00", 0, 0, "00112233445566778899AABB", 1, o); },
         refused},
        {"error counter 16", [](char* o) { return C().Write_KEY(16, "EXK", "00", 0, 16, kKey16, 0, o); },
         refused},
        {"reset information of 25 digits",
         [](char* o) { return C().Create_Reset("0081182001863811111111111", o); }, refused},
        {"reset information non-hex",
         [](char* o) { return C().Create_Reset("0081182001863811111111111X", o); }, refused},
    };
}

// The fixture adds nothing of its own; it only gives TEST_P the parameter type.
class CiccardBuilds : public testing::TestWithParam<BuilderCase> {};

TEST_P(CiccardBuilds, ExactCommandStringOrNothing)
{
    GetParam().Check();
}

// Test names come from CaseName, so "DF, lower case" becomes DF__lower_case. Row names must
// therefore stay distinct after that mapping, because gtest rejects duplicate test names.
INSTANTIATE_TEST_SUITE_P(Ciccard, CiccardBuilds, testing::ValuesIn(Cases()), CaseName());

}  // namespace
