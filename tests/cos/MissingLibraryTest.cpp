// A card driver whose libraries cannot be found builds nothing and says so:
// the driver path names an empty folder before any stand-in is loaded in
// this process, and nothing else on the search path holds them.
#include <gtest/gtest.h>

#include <vector>

#include "ScopedEnv.h"
#include "TempDir.h"
#include "card/WDICCard.h"

namespace {

constexpr const char* kKey16 = "00112233445566778899AABBCCDDEEFF";

class MissingLibraries : public testing::Test {
protected:
    TempDir empty;
    ScopedEnv path{"SICARD_DRIVER_PATH", empty.Path().string()};
    std::vector<char> out = std::vector<char>(1000, '#');

    bool Untouched() const { return out == std::vector<char>(1000, '#'); }
};

TEST_F(MissingLibraries, GenericBuildersAreAbsent)
{
    WDICCard card;
    EXPECT_EQ(card.Get_Rand, nullptr);
    EXPECT_EQ(card.Select_File, nullptr);
    EXPECT_EQ(card.Read_Bina, nullptr);
    EXPECT_EQ(card.Get_StartDay, nullptr);
}

TEST_F(MissingLibraries, IssuingBuildersReportNonZeroAndWriteNothing)
{
    WDICCard card;
    EXPECT_NE(card.DelCardCmd(out.data()), 0);
    EXPECT_NE(card.CreateDFCmd(2, "DF01", "D15600000590", 0x800, out.data()), 0);
    EXPECT_NE(card.CreateEFCmd("KEY", "0007", "0000", 0, nullptr, 0, 0, nullptr, out.data()), 0);
    EXPECT_NE(card.WriteKeyCmd(16, "EXK", "00", 0, 8, kKey16, 0, nullptr, out.data()), 0);
    EXPECT_NE(card.WriteKeyCmd(16, "IRK", "01", 3, 5, kKey16, 0, nullptr, out.data()), 0);
    EXPECT_NE(card.CreateResetCmd("00902955418693111111111111", out.data()), 0);
    EXPECT_NE(card.CreateEDCmd(out.data()), 0);
    EXPECT_TRUE(Untouched());
}

TEST_F(MissingLibraries, StepsThatNeedNoCommandStillBuildTheEmptyString)
{
    WDICCard card;
    ASSERT_EQ(card.CreateDFCmd(0, "3F00", "A0", 0x33, out.data()), 0);
    EXPECT_STREQ(out.data(), "00");
    ASSERT_EQ(card.WriteKeyCmd(16, "PUK", "00", 1, 5, kKey16, 1, nullptr, out.data()), 0);
    EXPECT_STREQ(out.data(), "00");
}

}  // namespace
