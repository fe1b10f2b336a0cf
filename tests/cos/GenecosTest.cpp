// The generic builders of libgenecos.so: each valid call gives exactly its
// command string, each malformed argument a refusal with nothing written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuilderCase.h"
#include "CaseName.h"
#include "MakerLibrary.h"
#include "genecos/genecos.h"

namespace {

// Resolves each builder by name once. lib comes first so that it is constructed before any Get
// runs, and every builder takes its output buffer last.
struct Genecos {
    MakerLibrary lib{"genecos"};
    // The challenge length is an int that becomes the final Le byte, so 8 gives ...08 and 4 gives
    // ...04. Lengths of 0, 16 and -8 are refused.
    Get_RandFn Get_Rand = lib.Get<Get_RandFn>("Get_Rand");
    // The two-digit PIN identifier becomes P2, upper-cased, so "0a" gives 0A. The PIN must be an
    // even number of hex digits, 2 to 12, and its byte count, 01 to 06, is the Lc.
    Veri_PINFn Veri_PIN = lib.Get<Veri_PINFn>("Veri_PIN");
    // The key identifier becomes P2, as 1F does in the second row. The data must be exactly 16 hex
    // digits, so Lc is 08 and the length byte 0x0D = 5 + 8.
    Ex_AuthFn Ex_Auth = lib.Get<Ex_AuthFn>("Ex_Auth");
    // Same shape as Ex_Auth with a different instruction byte. 18 digits are refused here, just as
    // 14 are for Ex_Auth.
    Inter_AuthFn Inter_Auth = lib.Get<Inter_AuthFn>("Inter_Auth");
    // Exactly one of identifier and name must be given. An identifier is four hex digits sent with
    // P1 00. A name is 1 to 16 bytes sent with P1 04, so a 16-byte name gives Lc 10 and the length
    // byte 0x15 = 21.
    Select_FileFn Select_File = lib.Get<Select_FileFn>("Select_File");
    // The four-digit position fills P1 P2 as written. A P1 with its top bit set names a short file
    // in its low five bits: 95 (0x15) and 9E (30) pass, while 80 (0), 9F (31) and A0 are refused.
    // The length must be a nonzero two-digit Le.
    Read_BinaFn Read_Bina = lib.Get<Read_BinaFn>("Read_Bina");
    // Takes 1 to 250 data bytes. 250 gives Lc FA and the length byte FF, the 255 that one byte can
    // hold; 251 would make 256 and is refused.
    Update_BinaFn Update_Bina = lib.Get<Update_BinaFn>("Update_Bina");
    // A record number from 01 to FE goes to P1 with P2 04. A four-digit form adds a short file id,
    // and P2 = id × 8 + 4, so 0315 gives 0x15 × 8 + 4 = 172 = AC, while 0300 keeps 04. Unlike in
    // Read_Bina, a length of 00 is accepted.
    Read_RecFn Read_Rec = lib.Get<Read_RecFn>("Read_Rec");
    // Uses the same record addressing as Read_Rec: 011E gives P2 0x1E × 8 + 4 = 244 = F4. Record
    // 00 and null data are refused.
    Update_RecFn Update_Rec = lib.Get<Update_RecFn>("Update_Rec");
    // Takes only a MAC of exactly 8 hex digits, upper-cased into the data with Lc 04.
    Card_BlockFn Card_Block = lib.Get<Card_BlockFn>("Card_Block");
    // Same as Card_Block, but with P2 01 and its own instruction byte. A 10-digit MAC and a null
    // MAC are refused.
    App_BlockFn App_Block = lib.Get<App_BlockFn>("App_Block");
    // The data is the old PIN, an FF byte, then the new PIN, so Lc is 3 + 1 + 3 = 7 in the first
    // row and 2 + 1 + 6 = 9 when the lengths differ.
    Change_PINFn Change_PIN = lib.Get<Change_PINFn>("Change_PIN");
    // An 8-byte block and a 4-byte MAC give Lc 0C = 12 and the length byte 0x11 = 17.
    Reload_PINFn Reload_PIN = lib.Get<Reload_PINFn>("Reload_PIN");
    // A key index of 2 digits, an amount of 8 and a terminal of 12 give Lc 0B = 1 + 4 + 6. Any
    // other digit count is refused.
    Init_LoadFn Init_Load = lib.Get<Init_LoadFn>("Init_Load");
    // A 14-digit decimal time stamp and a 4-byte MAC give Lc 0B = 7 + 4. Each field of the stamp
    // is range-checked: month 13, day 00, hour 24, minute 60 and second 60 are refused, while the
    // last second of a year passes.
    Credit_LoadFn Credit_Load = lib.Get<Credit_LoadFn>("Credit_Load");
    // A key index, three 8-digit amounts and a 12-digit terminal give Lc 0x13 = 1 + 4 + 4 + 4 + 6
    // = 19. Lower-case amounts come out upper case, and a missing or short amount is refused.
    Init_PurchaseFn Init_Purchase = lib.Get<Init_PurchaseFn>("Init_Purchase");
    // An 8-digit serial, a 14-digit time stamp and an 8-digit MAC give Lc 0F = 4 + 7 + 4.
    Debit_PurchaseFn Debit_Purchase = lib.Get<Debit_PurchaseFn>("Debit_Purchase");
    // Only 01 and 02 are accepted; the value is sent as P2 with Le 04.
    Get_BalanceFn Get_Balance = lib.Get<Get_BalanceFn>("Get_Balance");
    // Takes no argument. Its text has the same shape as the Read_Bina rows: P1 95, P2 14, Le 04.
    Get_StartDayFn Get_StartDay = lib.Get<Get_StartDayFn>("Get_StartDay");
};

// One instance is built on first use and shared by every row, so the library is loaded once. The
// lambdas reach it only when a row runs.
const Genecos& G()
{
    static const Genecos genecos;
    return genecos;
}

// 500 hex digits, the 250-byte maximum of one update.
const std::string kBytes250(500, 'A');
// 502 hex digits, one byte past that maximum, for the refused row.
const std::string kBytes251(502, 'A');

// Command strings that are built.
std::vector<BuilderCase> BuiltCases()
{
    // Each expected text is a two-digit command count, then for each command its length byte and
    // its bytes, so 01 05 0084000008 is one 5-byte command. Some are written as adjacent literals,
    // which the compiler joins into one string.
    return {
        {"challenge 8", [](char* o) { return G().Get_Rand(8, o); }, "01050084000008"},
        {"challenge 4", [](char* o) { return G().Get_Rand(4, o); }, "01050084000004"},
        {"verify", [](char* o) { return G().Veri_PIN("00", "123456", o); }, "0108002000000312" "3456"},
        {"verify pin id as P2, lower case read",
         [](char* o) { return G().Veri_PIN("0a", "12345f", o); }, "010800200" "00A0312345F"},
        {"verify shortest and longest PIN",
         [](char* o) { return G().Veri_PIN("01", "12", o); }, "01060020000101" "12"},
        {"verify 12 digits", [](char* o) { return G().Veri_PIN("01", "123456789012", o); },
         "010B0020000106123456789012"},
        {"external authenticate", [](char* o) { return G().Ex_Auth("00", "0123456789abcdef", o); },
         "010D00820000080123456789ABCDEF"},
        {"external authenticate key id",
         [](char* o) { return G().Ex_Auth("1F", "0123456789ABCDEF", o); },
         "010D008200" "1F080123456789ABCDEF"},
        {"internal authenticate", [](char* o) { return G().Inter_Auth("02", "1122334455667788", o); },
         "010D00880002081122334455667788"},
        {"select by identifier", [](char* o) { return G().Select_File("3F00", nullptr, o); },
         "010700A40000023F00"},
        {"select by identifier lower case", [](char* o) { return G().Select_File("df01", nullptr, o); },
         "010700A4000002DF01"},
        {"select by name", [](char* o) { return G().Select_File(nullptr, "D15600000590", o); },
         "010B00A4040006D15600000590"},
        {"select by 16-byte name",
         [](char* o) { return G().Select_File(nullptr, "A0000000031010A0000000031010AABB", o); },
         "011500A4040010A0000000031010A0000000031010AABB"},
        {"read binary", [](char* o) { return G().Read_Bina("0000", "06", o); }, "010500B0000006"},
        {"read binary last offset", [](char* o) { return G().Read_Bina("7FFF", "FF", o); },
         "010500B07FFFFF"},
        {"read binary by short file id", [](char* o) { return G().Read_Bina("9504", "04", o); },
         "010500B0950404"},
        {"read binary short file id 30", [](char* o) { return G().Read_Bina("9E00", "01", o); },
         "010500B09E0001"},
        {"update binary", [](char* o) { return G().Update_Bina("0010", "0102ab", o); },
         "010800D6001003" "0102AB"},
        {"update binary 250 bytes", [](char* o) { return G().Update_Bina("0000", kBytes250.c_str(), o); },
         "01FF00D60000FA" + kBytes250},
        {"read record", [](char* o) { return G().Read_Rec("01", "17", o); }, "010500B2010417"},
        {"read whole record", [](char* o) { return G().Read_Rec("FE", "00", o); }, "010500B2FE0400"},
        {"read record by short file id", [](char* o) { return G().Read_Rec("0315", "10", o); },
         "010500B203AC10"},
        {"read record current file long form", [](char* o) { return G().Read_Rec("0300", "10", o); },
         "010500B2030410"},
        {"update record", [](char* o) { return G().Update_Rec("02", "AABB", o); },
         "010700DC020402AABB"},
        {"update record by short file id", [](char* o) { return G().Update_Rec("011E", "AA", o); },
         "010600DC01F401AA"},
        {"card block", [](char* o) { return G().Card_Block("1a2b3c4d", o); }, "010984160000041A2B3C4D"},
        {"application block", [](char* o) { return G().App_Block("1A2B3C4D", o); },
         "0109841E0001041A2B3C4D"},
        {"change PIN", [](char* o) { return G().Change_PIN("123456", "654321", o); },
         "010C805E010007123456FF654321"},
        {"change PIN lengths differ", [](char* o) { return G().Change_PIN("1234", "123456789012", o); },
         "010E805E01000912" "34FF123456789012"},
        {"reload PIN", [](char* o) { return G().Reload_PIN("0123456789ABCDEF", "11223344", o); },
         "0111842400010C0123456789ABCDEF11223344"},
        {"initialize for load",
         [](char* o) { return G().Init_Load("01", "000003E8", "112233445566", o); },
         "0110805000020B01000003E8112233445566"},
        {"credit for load", [](char* o) { return G().Credit_Load("20240111093000", "a1b2c3d4", o); },
         "0110805200000B20240111093000A1B2C3D4"},
        {"credit for load last second of a year",
         [](char* o) { return G().Credit_Load("20241231235959", "00000000", o); },
         "0110805200000B2024123123595900000000"},
        {"initialize for purchase",
         [](char* o) { return G().Init_Purchase("02", "00000064", "00000032", "0000000a", "112233445566", o); },
         "011880500102130200000064000000320000000A112233445566"},
        {"debit for purchase",
         [](char* o) { return G().Debit_Purchase("00000007", "20240111093000", "0A0B0C0D", o); },
         "011480540100" "0F000000072024011109300" "00A0B0C0D"},
        {"balance of the purse", [](char* o) { return G().Get_Balance("02", o); }, "0105805C000204"},
        {"balance of the deposit", [](char* o) { return G().Get_Balance("01", o); }, "0105805C000104"},
        {"start day", [](char* o) { return G().Get_StartDay(o); }, "010500B0951404"},
    };
}

// Malformed arguments: refused, nothing written.
std::vector<BuilderCase> RefusedCases()
{
    // Sixteen hex digits, the 8 bytes that the authenticate and reload rows require.
    constexpr const char* kKey = "0123456789ABCDEF";
    // Each row breaks one rule of an otherwise valid call, so a failure points at that rule.
    // std::nullopt marks the call as refused, with nothing written.
    return {
        {"challenge 0", [](char* o) { return G().Get_Rand(0, o); }, std::nullopt},
        {"challenge 16", [](char* o) { return G().Get_Rand(16, o); }, std::nullopt},
        {"challenge negative", [](char* o) { return G().Get_Rand(-8, o); }, std::nullopt},
        {"verify null pin id", [](char* o) { return G().Veri_PIN(nullptr, "1234", o); }, std::nullopt},
        {"verify one-digit pin id", [](char* o) { return G().Veri_PIN("0", "1234", o); }, std::nullopt},
        {"verify three-digit pin id", [](char* o) { return G().Veri_PIN("000", "1234", o); }, std::nullopt},
        {"verify null PIN", [](char* o) { return G().Veri_PIN("00", nullptr, o); }, std::nullopt},
        {"verify empty PIN", [](char* o) { return G().Veri_PIN("00", "", o); }, std::nullopt},
        {"verify odd PIN", [](char* o) { return G().Veri_PIN("00", "12345", o); }, std::nullopt},
        {"verify 14-digit PIN", [](char* o) { return G().Veri_PIN("00", "12345678901234", o); }, std::nullopt},
        {"verify non-hex PIN", [](char* o) { return G().Veri_PIN("00", "12345G", o); }, std::nullopt},
        {"external authenticate short", [](char* o) { return G().Ex_Auth("00", "0123456789ABCD", o); }, std::nullopt},
        {"external authenticate bad key id", [](char* o) { return G().Ex_Auth("0x", kKey, o); }, std::nullopt},
        {"internal authenticate long", [](char* o) { return G().Inter_Auth("00", "0123456789ABCDEF00", o); }, std::nullopt},
        {"select nothing", [](char* o) { return G().Select_File(nullptr, nullptr, o); }, std::nullopt},
        {"select both", [](char* o) { return G().Select_File("3F00", "D15600000590", o); }, std::nullopt},
        {"select 3 digits", [](char* o) { return G().Select_File("3F0", nullptr, o); }, std::nullopt},
        {"select 5 digits", [](char* o) { return G().Select_File("3F000", nullptr, o); }, std::nullopt},
        {"select path component", [](char* o) { return G().Select_File("3F00\\DF01", nullptr, o); }, std::nullopt},
        {"select empty id", [](char* o) { return G().Select_File("", nullptr, o); }, std::nullopt},
        {"select non-hex id", [](char* o) { return G().Select_File("3G00", nullptr, o); }, std::nullopt},
        {"select empty name", [](char* o) { return G().Select_File(nullptr, "", o); }, std::nullopt},
        {"select odd name", [](char* o) { return G().Select_File(nullptr, "D1560000059", o); }, std::nullopt},
        {"select 17-byte name",
         [](char* o) { return G().Select_File(nullptr, "A0000000031010A0000000031010AABBCC", o); }, std::nullopt},
        {"read binary short file id 0", [](char* o) { return G().Read_Bina("8000", "01", o); }, std::nullopt},
        {"read binary short file id 31", [](char* o) { return G().Read_Bina("9F00", "01", o); }, std::nullopt},
        {"read binary P1 A0", [](char* o) { return G().Read_Bina("A000", "01", o); }, std::nullopt},
        {"read binary length 00", [](char* o) { return G().Read_Bina("0000", "00", o); }, std::nullopt},
        {"read binary one-digit length", [](char* o) { return G().Read_Bina("0000", "6", o); }, std::nullopt},
        {"read binary three-digit position", [](char* o) { return G().Read_Bina("000", "06", o); }, std::nullopt},
        {"read binary null length", [](char* o) { return G().Read_Bina("0000", nullptr, o); }, std::nullopt},
        {"update binary no data", [](char* o) { return G().Update_Bina("0000", "", o); }, std::nullopt},
        {"update binary odd data", [](char* o) { return G().Update_Bina("0000", "123", o); }, std::nullopt},
        {"update binary 251 bytes", [](char* o) { return G().Update_Bina("0000", kBytes251.c_str(), o); }, std::nullopt},
        {"update binary null position", [](char* o) { return G().Update_Bina(nullptr, "00", o); }, std::nullopt},
        {"read record 00", [](char* o) { return G().Read_Rec("00", "10", o); }, std::nullopt},
        {"read record FF", [](char* o) { return G().Read_Rec("FF", "10", o); }, std::nullopt},
        {"read record short file id 31", [](char* o) { return G().Read_Rec("011F", "10", o); }, std::nullopt},
        {"read record three digits", [](char* o) { return G().Read_Rec("001", "10", o); }, std::nullopt},
        {"update record 00", [](char* o) { return G().Update_Rec("00", "AA", o); }, std::nullopt},
        {"update record null data", [](char* o) { return G().Update_Rec("01", nullptr, o); }, std::nullopt},
        {"card block short MAC", [](char* o) { return G().Card_Block("1A2B3C", o); }, std::nullopt},
        {"application block long MAC", [](char* o) { return G().App_Block("1A2B3C4D5E", o); }, std::nullopt},
        {"application block null MAC", [](char* o) { return G().App_Block(nullptr, o); }, std::nullopt},
        {"change PIN odd new", [](char* o) { return G().Change_PIN("1234", "123", o); }, std::nullopt},
        {"change PIN null old", [](char* o) { return G().Change_PIN(nullptr, "1234", o); }, std::nullopt},
        {"reload PIN short block", [](char* o) { return G().Reload_PIN("0123456789ABCD", "11223344", o); }, std::nullopt},
        {"reload PIN non-hex MAC", [](char* o) { return G().Reload_PIN(kKey, "1122334G", o); }, std::nullopt},
        {"load key index one digit", [](char* o) { return G().Init_Load("1", "000003E8", "112233445566", o); }, std::nullopt},
        {"load short amount", [](char* o) { return G().Init_Load("01", "3E8", "112233445566", o); }, std::nullopt},
        {"load long amount", [](char* o) { return G().Init_Load("01", "0000003E8", "112233445566", o); }, std::nullopt},
        {"load short terminal", [](char* o) { return G().Init_Load("01", "000003E8", "1122334455", o); }, std::nullopt},
        {"credit 13-digit date", [](char* o) { return G().Credit_Load("2024011109300", "A1B2C3D4", o); }, std::nullopt},
        {"credit hex date", [](char* o) { return G().Credit_Load("2024011109300A", "A1B2C3D4", o); }, std::nullopt},
        {"credit month 13", [](char* o) { return G().Credit_Load("20241311093000", "A1B2C3D4", o); }, std::nullopt},
        {"credit day 00", [](char* o) { return G().Credit_Load("20240100093000", "A1B2C3D4", o); }, std::nullopt},
        {"credit hour 24", [](char* o) { return G().Credit_Load("20240111243000", "A1B2C3D4", o); }, std::nullopt},
        {"credit minute 60", [](char* o) { return G().Credit_Load("20240111096000", "A1B2C3D4", o); }, std::nullopt},
        {"credit second 60", [](char* o) { return G().Credit_Load("20240111093060", "A1B2C3D4", o); }, std::nullopt},
        {"credit null MAC", [](char* o) { return G().Credit_Load("20240111093000", nullptr, o); }, std::nullopt},
        {"purchase third amount missing",
         [](char* o) { return G().Init_Purchase("01", "00000064", "00000032", nullptr, "112233445566", o); }, std::nullopt},
        {"purchase second amount short",
         [](char* o) { return G().Init_Purchase("01", "00000064", "32", "00000000", "112233445566", o); }, std::nullopt},
        {"purchase long terminal",
         [](char* o) { return G().Init_Purchase("01", "00000064", "00000032", "00000000", "11223344556677", o); },
         std::nullopt},
        {"debit short serial", [](char* o) { return G().Debit_Purchase("000007", "20240111093000", "0A0B0C0D", o); },
         std::nullopt},
        {"debit bad date", [](char* o) { return G().Debit_Purchase("00000007", "2024-01-11 09:3", "0A0B0C0D", o); },
         std::nullopt},
        {"balance purse 03", [](char* o) { return G().Get_Balance("03", o); }, std::nullopt},
        {"balance one digit", [](char* o) { return G().Get_Balance("2", o); }, std::nullopt},
        {"balance null", [](char* o) { return G().Get_Balance(nullptr, o); }, std::nullopt},
    };
}

// The fixture adds nothing; it only gives both instantiations below their parameter type.
class GenecosBuilds : public testing::TestWithParam<BuilderCase> {};

TEST_P(GenecosBuilds, ExactCommandString)
{
    GetParam().Check();
}

// Both lists share the fixture under the prefixes Built and Refused, so a row name needs to be
// unique only within its own list after CaseName maps it.
INSTANTIATE_TEST_SUITE_P(Built, GenecosBuilds, testing::ValuesIn(BuiltCases()), CaseName());
INSTANTIATE_TEST_SUITE_P(Refused, GenecosBuilds, testing::ValuesIn(RefusedCases()), CaseName());

// Every call here has otherwise valid arguments, so a nonzero result can come only from the null
// buffer.
TEST(Genecos, EveryBuilderRefusesANullBuffer)
{
    EXPECT_NE(G().Get_Rand(8, nullptr), 0);
    EXPECT_NE(G().Select_File("3F00", nullptr, nullptr), 0);
    EXPECT_NE(G().Read_Bina("0000", "06", nullptr), 0);
    EXPECT_NE(G().Init_Purchase("01", "00000001", "00000002", "00000003", "112233445566", nullptr), 0);
    EXPECT_NE(G().Get_StartDay(nullptr), 0);
}

}  // namespace
