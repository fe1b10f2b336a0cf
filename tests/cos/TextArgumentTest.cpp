// Checks of builder arguments.
#include <gtest/gtest.h>

#include "TextArgument.h"

namespace {

using cosbuild::TextArgument;

// Pins the rules of cosbuild::TextArgument's static checks on builder texts. They cover
// exact-count and bounded hex, decimal digits, a fourteen-digit date and time, hex-to-number
// conversion, and whole-text equality. Each check given a null pointer gives false or nullopt
// rather than crashing. Counts are in digits, and a hex count must be even, since the texts stand
// for whole bytes.
TEST(TextArgument, HexOfAnExactCount)
{
    EXPECT_TRUE(TextArgument::IsHex("3F00", 4));
    EXPECT_TRUE(TextArgument::IsHex("df0a", 4));
    // An empty text matches a count of zero.
    EXPECT_TRUE(TextArgument::IsHex("", 0));
    EXPECT_FALSE(TextArgument::IsHex("3F0", 4));
    EXPECT_FALSE(TextArgument::IsHex("3F000", 4));
    EXPECT_FALSE(TextArgument::IsHex("3G00", 4));
    EXPECT_FALSE(TextArgument::IsHex(" 3F0", 4));
    EXPECT_FALSE(TextArgument::IsHex(nullptr, 4));
    EXPECT_FALSE(TextArgument::IsHex("123", 3));  // an odd count is never whole bytes
}

TEST(TextArgument, HexBetweenBoundsInWholeBytes)
{
    EXPECT_TRUE(TextArgument::IsHexBetween("12", 2, 12));
    EXPECT_TRUE(TextArgument::IsHexBetween("123456789012", 2, 12));
    // Empty fails because zero digits is below the lower bound of 2.
    EXPECT_FALSE(TextArgument::IsHexBetween("", 2, 12));
    // Five digits lies inside 2 to 12 but fails as an odd count.
    EXPECT_FALSE(TextArgument::IsHexBetween("12345", 2, 12));
    EXPECT_FALSE(TextArgument::IsHexBetween("12345678901234", 2, 12));
    // A null text fails even when the lower bound allows zero digits.
    EXPECT_FALSE(TextArgument::IsHexBetween(nullptr, 0, 12));
}

TEST(TextArgument, DecimalAndDateTime)
{
    EXPECT_TRUE(TextArgument::IsDecimal("0123", 4));
    EXPECT_FALSE(TextArgument::IsDecimal("012A", 4));
    EXPECT_FALSE(TextArgument::IsDecimal("01234", 4));
    // The text reads as year, month, day, hour, minute and second. Year 0000 passes, and the
    // bounds tried are month 01 to 12, day up to 31 and hour up to 23.
    EXPECT_TRUE(TextArgument::IsDateTime("20240111093000"));
    EXPECT_TRUE(TextArgument::IsDateTime("00000101000000"));
    EXPECT_TRUE(TextArgument::IsDateTime("99991231235959"));
    EXPECT_FALSE(TextArgument::IsDateTime("20240011093000"));  // month 00
    EXPECT_FALSE(TextArgument::IsDateTime("20241301093000"));  // month 13
    EXPECT_FALSE(TextArgument::IsDateTime("20240132093000"));  // day 32
    EXPECT_FALSE(TextArgument::IsDateTime("20240131240000"));  // hour 24
    EXPECT_FALSE(TextArgument::IsDateTime("202401310930001"));
    EXPECT_FALSE(TextArgument::IsDateTime("2024013109300"));
    EXPECT_FALSE(TextArgument::IsDateTime(nullptr));
}

TEST(TextArgument, HexValueOfWholeBytes)
{
    EXPECT_EQ(TextArgument::HexValue("0A", 2), 0x0Au);
    EXPECT_EQ(TextArgument::HexValue("df01", 4), 0xDF01u);
    EXPECT_EQ(TextArgument::HexValue("FFFFFFFF", 8), 0xFFFFFFFFu);
    // The count must match the text's length: 0A read as four digits fails and is not padded.
    EXPECT_EQ(TextArgument::HexValue("0A", 4), std::nullopt);
    EXPECT_EQ(TextArgument::HexValue("0A0", 3), std::nullopt);
    // Ten digits exceed a 32-bit result, while eight F's still give 0xFFFFFFFF.
    EXPECT_EQ(TextArgument::HexValue("0A0B0C0D0E", 10), std::nullopt);
    EXPECT_EQ(TextArgument::HexValue("0G", 2), std::nullopt);
    EXPECT_EQ(TextArgument::HexValue(nullptr, 2), std::nullopt);
}

TEST(TextArgument, IsComparesWholeTexts)
{
    EXPECT_TRUE(TextArgument::Is("KEY", "KEY"));
    EXPECT_FALSE(TextArgument::Is("KEYS", "KEY"));
    // The comparison is case-sensitive.
    EXPECT_FALSE(TextArgument::Is("key", "KEY"));
    EXPECT_FALSE(TextArgument::Is(nullptr, "KEY"));
}

}  // namespace
