#include <gtest/gtest.h>

#include "text/HexText.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(HexTextTest, ReadsEitherCaseAndWritesUpperCase)
{
    const Bytes expected = {0x3B, 0x60, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(HexText::ToBytes("3B60ABCDEF"), expected);
    EXPECT_EQ(HexText::ToBytes("3b60abcdef"), expected);
    EXPECT_EQ(HexText::ToBytes("3b60AbcDeF"), expected);
    EXPECT_EQ(HexText::FromBytes(expected), "3B60ABCDEF");
    EXPECT_EQ(HexText::FromBytes(Bytes{0x3B, 0x60, 0x00, 0x00}), "3B600000");
}

TEST(HexTextTest, EmptyTextIsValidAndEmpty)
{
    EXPECT_TRUE(HexText::IsHex(""));
    EXPECT_EQ(HexText::ToBytes(""), Bytes());
    EXPECT_EQ(HexText::FromBytes(Bytes()), "");
}

TEST(HexTextTest, RefusesOddCountsAndNonDigits)
{
    for (std::string_view text : {"A", "ABC", "0G", "G0", " 0", "0x12", "12 ", "1-"}) {
        EXPECT_FALSE(HexText::IsHex(text)) << text;
        EXPECT_FALSE(HexText::ToBytes(text).has_value()) << text;
    }
    EXPECT_FALSE(HexText::IsHex(std::string_view("12\0" "0", 4)));
}

}  // namespace
