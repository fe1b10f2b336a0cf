// Card drivers whose libraries cannot be found build nothing and say so:
// the driver path names an empty folder before any stand-in is loaded in
// this process. Steps that need no command still build the empty string.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ScopedEnv.h"
#include "TempDir.h"
#include "card/CRICCard.h"
#include "card/MWICCard.h"
#include "card/TEICCard.h"

namespace {

// Points SICARD_DRIVER_PATH at a fresh empty folder for each test, then checks the Mingwah, TECSUN
// and Cret drivers. Every step that needs a driver library is refused with nothing written, while
// the steps a driver handles alone still succeed. The fixture fills the buffer with '#' so
// Untouched can prove no byte was written, and ExpectBuilt refills it after each success. Each
// card is built inside its test, after the fixture has set the path.
constexpr const char* kKey16 = "00112233445566778899AABBCCDDEEFF";
constexpr const char* kMasterKey = "00112233445566778899AABBCCDDEEFF0123456789ABCDEF";
constexpr const char* kAccess = "F0F1020000112233445566778899AABBCCDDEEFF";

// empty is declared before path, so the folder exists when the variable names it. Members are
// destroyed in reverse order, so the variable is restored before the folder goes.
class CosDriversMissingLibraries : public testing::Test {
protected:
    TempDir empty;
    ScopedEnv path{"SICARD_DRIVER_PATH", empty.Path().string()};
    std::vector<char> out = std::vector<char>(1000, '#');

    bool Untouched() const { return out == std::vector<char>(1000, '#'); }
    // A failed ASSERT_EQ returns only from this helper, so the test carries on to its next step.
    void ExpectBuilt(int result, const char* expected)
    {
        ASSERT_EQ(result, 0);
        EXPECT_STREQ(out.data(), expected);
        out.assign(1000, '#');
    }
};

TEST_F(CosDriversMissingLibraries, MingwahBuildsOnlyWhatItComposesItself)
{
    MWICCard card;
    EXPECT_EQ(card.Select_File, nullptr);
    EXPECT_NE(card.DelCardCmd(out.data()), 0);
    EXPECT_NE(card.CreateDFCmd(0, "3F00", "A0", 0, out.data()), 0);
    EXPECT_NE(card.CreateDFCmd(2, "DF01", "A0", 0, out.data()), 0);
    EXPECT_NE(card.CreateEFCmd("BIN", "0020", "0015", 0, nullptr, 0, 0, nullptr, out.data()), 0);
    EXPECT_NE(card.WriteKeyCmd(16, "EXK", "00", 0, 8, kKey16, 0, nullptr, out.data()), 0);
    EXPECT_NE(card.CreateResetCmd("00811820018638111111111111", out.data()), 0);
    EXPECT_NE(card.CreateEDCmd(out.data()), 0);
    EXPECT_TRUE(Untouched());
    // Finishing a DF needs no library: the driver composes two 7-byte commands, a select of DF01
    // and a command naming DF01, hence the leading 02 and each 07.
    ExpectBuilt(card.CreateDFCmd(12, "DF01", nullptr, 0, out.data()), "020700A4000002DF010780E0010102DF01");
    // An EXK at mode 1 needs no command and gives 00.
    ExpectBuilt(card.WriteKeyCmd(16, "EXK", "01", 0, 8, kKey16, 1, nullptr, out.data()), "00");
}

TEST_F(CosDriversMissingLibraries, TecsunBuildsNothingButTheFinishingSteps)
{
    TEICCard card;
    EXPECT_NE(card.DelCardCmd(out.data()), 0);
    EXPECT_NE(card.CreateDFCmd(0, "3F00", "A0", 0, out.data()), 0);
    EXPECT_NE(card.CreateEFCmd("KEY", "0007", "0001", 0, nullptr, 0, 0, nullptr, out.data()), 0);
    EXPECT_NE(card.WriteKeyCmd(16, "DPK", "01", 1, 0, kKey16, 1, nullptr, out.data()), 0);
    EXPECT_NE(card.CreateResetCmd("0081BF10028649111111111111", out.data()), 0);
    EXPECT_NE(card.CreateEDCmd(out.data()), 0);
    EXPECT_TRUE(Untouched());
    ExpectBuilt(card.CreateDFCmd(10, "3F00", nullptr, 0, out.data()), "00");
}

TEST_F(CosDriversMissingLibraries, CretBuildsNothingWithoutItsLibraryOrThePrimitives)
{
    CRICCard card;
    // COSVersion decides the KEY file step: under 1.1 it needs the library and fails, while under
    // 1.2 the same call at the end gives 00.
    std::strcpy(card.COSVersion, "1.1");
    EXPECT_NE(card.DelCardCmd(out.data()), 0);
    EXPECT_NE(card.CreateDFCmd(0, "3F00", "A0", 0, out.data()), 0);
    EXPECT_NE(card.CreateEFCmd("BIN", "0020", "0015", 0, nullptr, 0, 0, kAccess, out.data()), 0);
    EXPECT_NE(card.CreateEFCmd("KEY", "0007", "0000", 0, nullptr, 0, 0, nullptr, out.data()), 0);
    EXPECT_NE(card.WriteKeyCmd(16, "EXK", "00", 0, 8, kKey16, 0, kMasterKey, out.data()), 0);
    EXPECT_NE(card.WriteKeyCmd(3, "PIN", "00", 0, 3, "123456", 1, nullptr, out.data()), 0);
    EXPECT_NE(card.CreateResetCmd("8C00312E318643111111111111", out.data()), 0);
    EXPECT_NE(card.CreateEDCmd(out.data()), 0);
    EXPECT_TRUE(Untouched());
    ExpectBuilt(card.CreateDFCmd(12, "DF01", "A0", 0, out.data()), "00");
    // A DTK at mode 0 needs no command either, even with a master key given.
    ExpectBuilt(card.WriteKeyCmd(16, "DTK", "01", 1, 0, kKey16, 0, kMasterKey, out.data()), "00");
    std::strcpy(card.COSVersion, "1.2");
    ExpectBuilt(card.CreateEFCmd("KEY", "0007", "0000", 0, nullptr, 0, 0, nullptr, out.data()), "00");
}

}  // namespace
