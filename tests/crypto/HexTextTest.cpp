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

// A field check reads digits up to the count and no further: the NUL ends
// the run, and only the exact check also wants the NUL right after it. The
// single characters are those on either side of each digit range, and one
// byte above ASCII.
TEST(HexTextTest, FieldChecksCountDigitsUpToTheFirstOtherCharacter)
{
    struct Case {
        const char* text;
        std::size_t count;
        bool hasDigits;
        bool isExactly;
    };
    const Case cases[] = {
        {"3F00", 4, true, true},   {"3f0A", 4, true, true},   {"3F001", 4, true, false},
        {"3F00 ", 4, true, false}, {"3F0", 4, false, false},  {"3F0G", 4, false, false},
        {"", 0, true, true},       {"X", 0, true, false},     {nullptr, 0, false, false},
        {"/", 1, false, false},    {":", 1, false, false},    {"@", 1, false, false},
        {"G", 1, false, false},    {"`", 1, false, false},    {"g", 1, false, false},
        {"\xB2", 1, false, false},
    };
    for (const Case& c : cases) {
        const std::string shown = c.text != nullptr ? c.text : "(null)";
        EXPECT_EQ(HexText::HasDigits(c.text, c.count), c.hasDigits) << shown << " " << c.count;
        EXPECT_EQ(HexText::IsExactly(c.text, c.count), c.isExactly) << shown << " " << c.count;
    }
}

}  // namespace
