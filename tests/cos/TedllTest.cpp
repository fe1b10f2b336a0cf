// The TECSUN issuing builders of libtedll.so: exact command strings for
// valid calls, refusals with nothing written for malformed ones.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "BuilderCase.h"
#include "CaseName.h"
#include "MakerLibrary.h"
#include "tedll/tedll.h"

namespace {

// Loads libtedll through MakerLibrary and calls its six issuing entry points directly, with no
// card driver in between, checking each call's exact command string or its refusal. Tedll resolves
// every symbol in its member initializers, which run in declaration order, so lib must stay the
// first member. T() keeps one instance for the whole process, so the library is loaded once.
// Cases() pairs each call with its expected string, and the parameterized suite runs them one at a
// time through BuilderCase::Check.
struct Tedll {
    MakerLibrary lib{"tedll"};
    TE_Del_CardFn Del_Card = lib.Get<TE_Del_CardFn>("Del_Card");
    TE_Create_DFFn Create_DF = lib.Get<TE_Create_DFFn>("Create_DF");
    TE_Create_EFFn Create_EF = lib.Get<TE_Create_EFFn>("Create_EF");
    TE_Write_KEYFn Write_KEY = lib.Get<TE_Write_KEYFn>("Write_KEY");
    TE_Create_ResetFn Create_Reset = lib.Get<TE_Create_ResetFn>("Create_Reset");
    TE_Create_EDFn Create_ED = lib.Get<TE_Create_EDFn>("Create_ED");
};

const Tedll& T()
{
    static const Tedll tedll;
    return tedll;
}

constexpr const char* kKey16 = "00112233445566778899AABBCCDDEEFF";

// Unlike the driver, Create_EF takes the access mode as a number and the two access conditions as
// separate two-digit texts, which appear side by side after the mode byte, as F1 and F2 give F1F2.
// In the binary case, option4 30 ends the command as 1E.
int Ef(const char* type, const char* size, const char* id, int mode, const char* access1,
       const char* access2, int option4, char* out)
{
    return T().Create_EF(type, size, id, mode, access1, access2, option4, out);
}

// The refusals mark the bounds: access modes 5 and -1 fail, and short id 31 fails while 30 passes.
// A record length of 0 or a record count of FF fails, as does a one-digit condition. Key files
// must hold whole 26-byte keys, so 00B6 is 7 keys and 001A is one, while 00B5, 0000 and 19E6 (255
// keys) fail. DIR, which the TECSUN driver turns into LIN, fails here.
std::vector<BuilderCase> Cases()
{
    // Valid calls come first; every case from directory 3FFF onward must fail and write nothing.
    const auto refused = std::nullopt;
    // In the MF case the 14-byte name makes the command 24 bytes, 0x18, and the 13 after the
    // identifier counts the 19 bytes that follow it. Record sizes give the record length first:
    // 140A is records of 0x14 bytes, 0x0A of them.
    return {
        {"erase", [](char* o) { return T().Del_Card(o); }, "0105800E000000"},
        {"the MF by its identifier",
         [](char* o) { return T().Create_DF("3F00", "315041592E5359532E4444463031", 0x0800, o); },
         "011880E03F0013380800F0F2315041592E5359532E4444463031"},
        {"a DF", [](char* o) { return T().Create_DF("DF04", "D15600000590", 0x0990, o); },
         "011080E0DF040B380990F0F2D15600000590"},
        {"linear file, record length first",
         [](char* o) { return Ef("LIN", "140A", "0016", 2, "F1", "F2", 0, o); },
         "010C80E00016072A140A02F1F216"},
        {"cyclic file, mode 1", [](char* o) { return Ef("CYC", "0A05", "0018", 1, "F0", "F2", 0, o); },
         "010C80E00018072E0A0501F0F218"},
        {"variable file, mode 4", [](char* o) { return Ef("VAR", "010A", "0019", 4, "F0", "F2", 0, o); },
         "010C80E00019072C010A04F0F219"},
        {"binary file, mode 3, short id 30",
         [](char* o) { return Ef("BIN", "0020", "EF05", 3, "F1", "EF", 30, o); },
         "010C80E0EF0507280020" "03F1EF1E"},
        {"key file of 7 keys, no short id",
         [](char* o) { return Ef("KEY", "00B6", "0001", 0, "00", "00", 7, o); },
         "010C80E00001073F00B600000000"},
        {"key file of one key", [](char* o) { return Ef("KEY", "001A", "0001", 0, "F0", "00", 0, o); },
         "010C80E00001073F001A00F00000"},
        {"purchase key", [](char* o) { return T().Write_KEY(16, "DPK", "01", 1, 0, kKey16, 1, o); },
         "011C80D401011737F0F200010000" "00112233445566778899AABBCCDDEEFF"},
        {"external authentication key", [](char* o) { return T().Write_KEY(16, "EXK", "01", 0, 5, kKey16, 1, o); },
         "011C80D401011730F0F202000055" "00112233445566778899AABBCCDDEEFF"},
        {"reset information", [](char* o) { return T().Create_Reset("0081BF10028649111111111111", o); },
         "011980E02F01142D000D03F0EF00" "0081BF10028649111111111111"},
        {"purse", [](char* o) { return T().Create_ED(o); }, "010C80E0EF01072F000B00F0F000"},

        {"directory 3FFF", [](char* o) { return T().Create_DF("3FFF", "A0", 1, o); }, refused},
        {"directory FFFF", [](char* o) { return T().Create_DF("FFFF", "A0", 1, o); }, refused},
        {"directory of size 0", [](char* o) { return T().Create_DF("DF01", "A0", 0, o); }, refused},
        {"directory of an empty name", [](char* o) { return T().Create_DF("DF01", "", 1, o); }, refused},
        {"access mode 5", [](char* o) { return Ef("BIN", "0020", "0015", 5, "F0", "F0", 0, o); }, refused},
        {"access mode negative", [](char* o) { return Ef("BIN", "0020", "0015", -1, "F0", "F0", 0, o); },
         refused},
        {"key file of part of a key", [](char* o) { return Ef("KEY", "00B5", "0001", 0, "00", "00", 0, o); },
         refused},
        {"key file of no key", [](char* o) { return Ef("KEY", "0000", "0001", 0, "00", "00", 0, o); }, refused},
        {"key file of 255 keys", [](char* o) { return Ef("KEY", "19E6", "0001", 0, "00", "00", 0, o); },
         refused},
        {"linear records of length 0", [](char* o) { return Ef("LIN", "000A", "0016", 0, "F0", "F0", 0, o); },
         refused},
        {"linear with FF records", [](char* o) { return Ef("LIN", "14FF", "0016", 0, "F0", "F0", 0, o); },
         refused},
        {"variable of one byte", [](char* o) { return Ef("VAR", "0001", "0019", 0, "F0", "F0", 0, o); },
         refused},
        {"file with the MF's identifier", [](char* o) { return Ef("BIN", "0020", "3F00", 0, "F0", "F0", 0, o); },
         refused},
        {"file type DIR", [](char* o) { return Ef("DIR", "140A", "0016", 0, "F0", "F0", 0, o); }, refused},
        {"one-digit condition", [](char* o) { return Ef("BIN", "0020", "0015", 0, "F", "F0", 0, o); }, refused},
        {"short id 31", [](char* o) { return Ef("BIN", "0020", "0015", 0, "F0", "F0", 31, o); }, refused},
        {"no key type", [](char* o) { return T().Write_KEY(16, nullptr, "01", 1, 0, kKey16, 1, o); }, refused},
        {"key shorter than its length",
         [](char* o) { return T().Write_KEY(16, "DPK", "01", 1, 0, "0011", 1, o); }, refused},
        {"no reset information", [](char* o) { return T().Create_Reset(nullptr, o); }, refused},
        {"purse into no buffer", [](char*) { return T().Create_ED(nullptr); }, refused},
    };
}

// One test per case from Cases(); the suite name Tedll prefixes them.
class TedllBuilds : public testing::TestWithParam<BuilderCase> {};

TEST_P(TedllBuilds, ExactCommandStringOrNothing)
{
    GetParam().Check();
}

INSTANTIATE_TEST_SUITE_P(Tedll, TedllBuilds, testing::ValuesIn(Cases()), CaseName());

}  // namespace
