// The Watchdata issuing builders of libqtzcos.so: exact command strings for
// valid calls, refusals with nothing written for malformed ones.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BuilderCase.h"
#include "CaseName.h"
#include "MakerLibrary.h"
#include "qtzcos/qtzcos.h"

namespace {

// Loads libqtzcos.so and resolves the six builders once; members start in declaration order, so
// lib is open before any Get, and a missing library or export throws during construction.
struct Qtzcos {
    MakerLibrary lib{"qtzcos"};
    // Each Get casts the export to the function type from qtzcos.h, and a mismatch between the two
    // would not be caught at compile time.
    Del_CardFn Del_Card = lib.Get<Del_CardFn>("Del_Card");
    Create_DFFn Create_DF = lib.Get<Create_DFFn>("Create_DF");
    Create_EFFn Create_EF = lib.Get<Create_EFFn>("Create_EF");
    Write_KEYFn Write_KEY = lib.Get<Write_KEYFn>("Write_KEY");
    Create_ResetFn Create_Reset = lib.Get<Create_ResetFn>("Create_Reset");
    Create_EDFn Create_ED = lib.Get<Create_EDFn>("Create_ED");
};

// A function-local static, built on the first call and kept for the process, so the library stays
// open for every case; if construction throws, the next call tries again.
const Qtzcos& Q()
{
    static const Qtzcos qtzcos;
    return qtzcos;
}

// The 32-digit key for length 16; it ends each built 16-byte key string as a separate literal.
constexpr const char* kKey16 = "00112233445566778899AABBCCDDEEFF";
// Eight-byte key of 16 hex digits, built for the unblock key and used for the length mismatches
// against lengths 16 and 8.
constexpr const char* kKey8 = "3A7D5E19C2B84F60";
// Twenty-six hex digits, which appear unchanged at the end of the built reset string; 25 or 27
// digits are refused.
constexpr const char* kResetInfo = "00902955418693111111111111";

// Puts option2 last with a null default so most cases can omit it; the cases treat option1 and
// option3 as the two access conditions, shown as F0 when 0, and option4 as the short identifier,
// so 30 comes out as 1E.
int Ef(const char* type, const char* size, const char* id, int option1, int option3, int option4,
       char* out, const char* option2 = nullptr)
{
    // option2 moves to fifth place, between option1 and option3, matching Create_EF's parameters.
    return Q().Create_EF(type, size, id, option1, option2, option3, option4, out);
}

// The expected strings show how inputs carry through: lower-case hex comes out in upper case (df02
// gives DF02, 12345678901f gives 12345678901F), the Create_DF size follows 38 unchanged, and a
// key's error counter appears doubled, 3 as 33, 8 as 88 and 15 as FF.
std::vector<BuilderCase> BuiltCases()
{
    // With option4 0 the short identifier comes from the file identifier for 0015, 0016, 0018 and
    // 0019 but is 00 for EF05 and DF20, and key files get 00 even when option4 is 5. Linear,
    // cyclic and variable sizes such as 0A14 and FE01 pass through as given, and option2 leaves
    // the string unchanged.
    return {
        {"erase", [](char* o) { return Q().Del_Card(o); }, "0105800E000000"},
        {"directory", [](char* o) { return Q().Create_DF("DF01", "D15600000590", 0x0400, o); },
         "011080E0DF010B380400F0F2D15600000590"},
        {"directory one-byte name, lower case",
         [](char* o) { return Q().Create_DF("df02", "a0", 0x0001, o); }, "010B80E0DF0206380001F0F2A0"},
        {"binary file, default conditions, short id from the file id",
         [](char* o) { return Ef("BIN", "0020", "0015", 0, 0, 0, o); }, "010B80E00015062800" "20F0F015"},
        {"binary file, given conditions, option2 ignored, no default short id above 001E",
         [](char* o) { return Ef("BIN", "7FFF", "EF05", 0xF1, 0xF2, 0, o, "UK"); },
         "010B80E0EF0506287FFFF1F200"},
        {"binary file, explicit short id",
         [](char* o) { return Ef("BIN", "0001", "0A01", 0, 0, 30, o); }, "010B80E00A0106280001F0F01E"},
        {"binary file, identifier low byte above 30 gives no short id",
         [](char* o) { return Ef("BIN", "0010", "DF20", 0, 0, 0, o); }, "010B80E0DF2006280010F0F000"},
        {"linear file, count then record length",
         [](char* o) { return Ef("LIN", "0A14", "0016", 0, 0, 0, o); }, "010B80E000160" "62A0A14F0F016"},
        {"cyclic file", [](char* o) { return Ef("CYC", "FE01", "0018", 0xFF, 0x11, 0, o); },
         "010B80E00018062EFE01FF1118"},
        {"variable-record file", [](char* o) { return Ef("VAR", "0101", "0019", 0, 0, 0, o); },
         "010B80E00019062C0101F0F019"},
        {"key file of 7 keys, no short id",
         [](char* o) { return Ef("KEY", "00A6", "0000", 0, 0, 5, o); }, "010B80E00000063F00A6F0F000"},
        {"key file of 1 key", [](char* o) { return Ef("KEY", "001C", "0000", 0xF2, 0, 0, o); },
         "010B80E00000063F001CF2F000"},
        {"master key",
         [](char* o) { return Q().Write_KEY(16, "EXK", "00", 0, 8, kKey16, 0, o); },
         "011C80D401001730F0F202000088" "00112233445566778899AABBCCDDEEFF"},
        {"PIN of 3 bytes", [](char* o) { return Q().Write_KEY(3, "PIN", "00", 0, 3, "123456", 1, o); },
         "010F80D401000A31F0F201000033123456"},
        {"PIN of 6 bytes, lower case",
         [](char* o) { return Q().Write_KEY(6, "PIN", "01", 0, 15, "12345678901f", 0, o); },
         "011280D401010D31F0F2010000FF12345678901F"},
        {"unblock key of 8 bytes", [](char* o) { return Q().Write_KEY(8, "PUK", "01", 1, 5, kKey8, 0, o); },
         "011480D401010F32F0F2000101553A7D5E19C2B84F60"},
        {"application maintenance key", [](char* o) { return Q().Write_KEY(16, "STK", "02", 2, 0, kKey16, 1, o); },
         "011C80D401021733F0F200020000" "00112233445566778899AABBCCDDEEFF"},
        {"reload key", [](char* o) { return Q().Write_KEY(16, "IRK", "02", 1, 5, kKey16, 1, o); },
         "011C80D401021734F0F200010055" "00112233445566778899AABBCCDDEEFF"},
        {"DSK", [](char* o) { return Q().Write_KEY(16, "DSK", "01", 1, 0, kKey16, 1, o); },
         "011C80D401011735F0F200010000" "00112233445566778899AABBCCDDEEFF"},
        {"TAC key", [](char* o) { return Q().Write_KEY(16, "DTK", "01", 1, 0, kKey16, 1, o); },
         "011C80D401011736F0F200010000" "00112233445566778899AABBCCDDEEFF"},
        {"purchase key", [](char* o) { return Q().Write_KEY(16, "DPK", "01", 1, 0, kKey16, 1, o); },
         "011C80D401011737F0F200010000" "00112233445566778899AABBCCDDEEFF"},
        {"load key, version 255", [](char* o) { return Q().Write_KEY(16, "DLK", "FF", 255, 0, kKey16, 7, o); },
         "011C80D401FF1738F0F200FF0000" "00112233445566778899AABBCCDDEEFF"},
        {"reset information", [](char* o) { return Q().Create_Reset(kResetInfo, o); },
         "011880E02F01132D000DF0EF0000902955418693111111111111"},
        {"purse", [](char* o) { return Q().Create_ED(o); }, "010B80E0EF01062F000BF0F000"},
    };
}

// Each case expects a refusal, and several sit just past a value a built case accepts: short
// identifier 31 against 30, condition 256 against FF, version 256 against 255, error counter 16
// against 15, PIN of 7 bytes against 6 and binary size 8000 against 7FFF.
std::vector<BuilderCase> RefusedCases()
{
    const auto refused = std::nullopt;
    // Directory identifiers 3F00, 3FFF and FFFF, every null string argument tried, non-hex text
    // and lengths that disagree with the text given are refused as well.
    return {
        {"directory id of the MF", [](char* o) { return Q().Create_DF("3F00", "D15600000590", 1, o); }, refused},
        {"directory id FFFF", [](char* o) { return Q().Create_DF("FFFF", "D15600000590", 1, o); }, refused},
        {"directory id 3FFF", [](char* o) { return Q().Create_DF("3FFF", "D15600000590", 1, o); }, refused},
        {"directory 3-digit id", [](char* o) { return Q().Create_DF("DF0", "D15600000590", 1, o); }, refused},
        {"directory null name", [](char* o) { return Q().Create_DF("DF01", nullptr, 1, o); }, refused},
        {"directory empty name", [](char* o) { return Q().Create_DF("DF01", "", 1, o); }, refused},
        {"directory 17-byte name",
         [](char* o) { return Q().Create_DF("DF01", "A0000000031010A0000000031010AABBCC", 1, o); }, refused},
        {"directory of size 0", [](char* o) { return Q().Create_DF("DF01", "D15600000590", 0, o); }, refused},
        {"file type DIR", [](char* o) { return Ef("DIR", "0A14", "0016", 0, 0, 0, o); }, refused},
        {"file type lower case", [](char* o) { return Ef("bin", "0010", "0015", 0, 0, 0, o); }, refused},
        {"file type with suffix", [](char* o) { return Ef("BINARY", "0010", "0015", 0, 0, 0, o); }, refused},
        {"file type null", [](char* o) { return Ef(nullptr, "0010", "0015", 0, 0, 0, o); }, refused},
        {"size null", [](char* o) { return Ef("BIN", nullptr, "0015", 0, 0, 0, o); }, refused},
        {"size of 6 digits", [](char* o) { return Ef("BIN", "000010", "0015", 0, 0, 0, o); }, refused},
        {"binary of size 0", [](char* o) { return Ef("BIN", "0000", "0015", 0, 0, 0, o); }, refused},
        {"binary of size 8000", [](char* o) { return Ef("BIN", "8000", "0015", 0, 0, 0, o); }, refused},
        {"linear of no records", [](char* o) { return Ef("LIN", "0014", "0016", 0, 0, 0, o); }, refused},
        {"linear of FF records", [](char* o) { return Ef("LIN", "FF14", "0016", 0, 0, 0, o); }, refused},
        {"cyclic of empty records", [](char* o) { return Ef("CYC", "0A00", "0018", 0, 0, 0, o); }, refused},
        {"variable of size 0", [](char* o) { return Ef("VAR", "0000", "0019", 0, 0, 0, o); }, refused},
        {"key file of no key", [](char* o) { return Ef("KEY", "0005", "0000", 0, 0, 0, o); }, refused},
        {"key file of part of a key", [](char* o) { return Ef("KEY", "00A5", "0000", 0, 0, 0, o); }, refused},
        {"file id of the MF", [](char* o) { return Ef("BIN", "0010", "3F00", 0, 0, 0, o); }, refused},
        {"file id null", [](char* o) { return Ef("BIN", "0010", nullptr, 0, 0, 0, o); }, refused},
        {"condition 256", [](char* o) { return Ef("BIN", "0010", "0015", 256, 0, 0, o); }, refused},
        {"condition negative", [](char* o) { return Ef("BIN", "0010", "0015", 0, -1, 0, o); }, refused},
        {"short id 31", [](char* o) { return Ef("BIN", "0010", "0015", 0, 0, 31, o); }, refused},
        {"short id negative", [](char* o) { return Ef("BIN", "0010", "0015", 0, 0, -1, o); }, refused},
        {"key type lower case", [](char* o) { return Q().Write_KEY(16, "exk", "00", 0, 8, kKey16, 0, o); }, refused},
        {"key type unknown", [](char* o) { return Q().Write_KEY(16, "ABC", "00", 0, 8, kKey16, 0, o); }, refused},
        {"key type null", [](char* o) { return Q().Write_KEY(16, nullptr, "00", 0, 8, kKey16, 0, o); }, refused},
        {"key id one digit", [](char* o) { return Q().Write_KEY(16, "EXK", "0", 0, 8, kKey16, 0, o); }, refused},
        {"key id non-hex", [](char* o) { return Q().Write_KEY(16, "EXK", "0/", 0, 8, kKey16, 0, o); }, refused},
        {"key id null", [](char* o) { return Q().Write_KEY(16, "EXK", nullptr, 0, 8, kKey16, 0, o); }, refused},
        {"key of 12 bytes",
         [](char* o) { return Q().Write_KEY(12, "DPK", "01", 1, 0, "00112233445566778899AABB", 1, o); }, refused},
        {"PIN of 7 bytes", [](char* o) { return Q().Write_KEY(7, "PIN", "00", 0, 3, "12345678901234", 1, o); },
         refused},
        {"PIN of 0 bytes", [](char* o) { return Q().Write_KEY(0, "PIN", "00", 0, 3, "", 1, o); }, refused},
        {"key shorter than its length", [](char* o) { return Q().Write_KEY(16, "DPK", "01", 1, 0, kKey8, 1, o); },
         refused},
        {"key longer than its length", [](char* o) { return Q().Write_KEY(8, "DPK", "01", 1, 0, kKey16, 1, o); },
         refused},
        {"key non-hex",
         [](char* o) { return Q().Write_KEY(16, "DPK", "01", 1, 0, "00112233445566778899AABBCCDDEEFG", 1, o); },
         refused},
        {"key null", [](char* o) { return Q().Write_KEY(16, "DPK", "01", 1, 0, nullptr, 1, o); }, refused},
        {"version 256", [](char* o) { return Q().Write_KEY(16, "DPK", "01", 256, 0, kKey16, 1, o); }, refused},
        {"version negative", [](char* o) { return Q().Write_KEY(16, "DPK", "01", -1, 0, kKey16, 1, o); }, refused},
        {"error counter 16", [](char* o) { return Q().Write_KEY(16, "EXK", "00", 0, 16, kKey16, 0, o); }, refused},
        {"error counter negative",
         [](char* o) { return Q().Write_KEY(16, "EXK", "00", 0, -1, kKey16, 0, o); }, refused},
        {"reset information of 25 digits",
         [](char* o) { return Q().Create_Reset("0090295541869311111111111", o); }, refused},
        {"reset information of 27 digits",
         [](char* o) { return Q().Create_Reset("009029554186931111111111111", o); }, refused},
        {"reset information not hex",
         [](char* o) { return Q().Create_Reset("0090295541869311111111111G", o); }, refused},
        {"reset information null", [](char* o) { return Q().Create_Reset(nullptr, o); }, refused},
    };
}

class QtzcosBuilds : public testing::TestWithParam<BuilderCase> {};

// Both lists run through this one body, and all checking is inside BuilderCase::Check.
TEST_P(QtzcosBuilds, ExactCommandString)
{
    GetParam().Check();
}

// The Built and Refused prefixes keep case names apart between the two lists.
INSTANTIATE_TEST_SUITE_P(Built, QtzcosBuilds, testing::ValuesIn(BuiltCases()), CaseName());
// Refusals share the fixture, so Check decides their outcome from the missing expected value.
INSTANTIATE_TEST_SUITE_P(Refused, QtzcosBuilds, testing::ValuesIn(RefusedCases()), CaseName());

// The listed cases are handed a buffer, so a null buffer is tried here directly; only a non-zero
// status is asserted.
TEST(Qtzcos, EveryBuilderRefusesANullBuffer)
{
    EXPECT_NE(Q().Del_Card(nullptr), 0);
    // The other arguments match a built case, so only the null buffer can cause the refusal.
    EXPECT_NE(Q().Create_DF("DF01", "D15600000590", 0x400, nullptr), 0);
    EXPECT_NE(Ef("BIN", "0010", "0015", 0, 0, 0, nullptr), 0);
    EXPECT_NE(Q().Write_KEY(16, "EXK", "00", 0, 8, kKey16, 0, nullptr), 0);
    EXPECT_NE(Q().Create_Reset(kResetInfo, nullptr), 0);
    EXPECT_NE(Q().Create_ED(nullptr), 0);
}

}  // namespace
