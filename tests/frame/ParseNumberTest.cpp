/*
 * Checks HexText::ParseNumber against a table of text, base and expected int, with -1 meaning "not
 * a number". A bad digit, a sign or space, base 1, base 17 with a digit, and values past
 * 0x7FFFFFFF all give -1. Empty text gives 0 even in base 17. Leading zeros never cause overflow,
 * so 23 digits ending in 1 still give 1. Each case becomes its own named test.
 */
#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "text/HexText.h"

namespace {

struct Case {
    const char* text;
    int base;
    int expected;
};

class ParseNumberTest : public testing::TestWithParam<Case> {};

TEST_P(ParseNumberTest, ReadsTheTextInItsBase)
{
    const Case& c = GetParam();
    EXPECT_EQ(HexText::ParseNumber(c.text, c.base), c.expected) << '"' << c.text << "\" base " << c.base;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseNumberTest,
    testing::Values(Case{"1A", 16, 26}, Case{"1a", 16, 26}, Case{"fF", 16, 255},
                    Case{"0007", 16, 7}, Case{"DF01", 16, 0xDF01}, Case{"1G", 16, -1},
                    Case{"G", 16, -1}, Case{"", 16, 0}, Case{"", 17, 0}, Case{"1", 17, -1},
                    Case{"0", 1, -1}, Case{"101", 2, 5}, Case{"2", 2, -1}, Case{"19", 10, 19},
                    Case{"1a", 10, -1}, Case{" 1", 16, -1}, Case{"-1", 10, -1},
                    Case{"7FFFFFFF", 16, 0x7FFFFFFF}, Case{"80000000", 16, -1},
                    Case{"FFFFFFFFFFFFFFFFFFFF", 16, -1}, Case{"00000000000000000000001", 16, 1},
                    Case{"2147483647", 10, 2147483647}, Case{"99999999999999999999", 10, -1}),
    [](const testing::TestParamInfo<Case>& info) {
        // The base and the text, spelled where a character cannot be in a name.
        std::string text;
        // Test names may hold only letters, digits and underscores. So a space is spelled "Space",
        // '-' is spelled "Minus", and anything else becomes "X". For example, {" 1", 16} becomes
        // "Base16_Space1", and {"", 17} becomes "Base17_Empty".
        for (const char* c = info.param.text; *c != '\0'; ++c)
            text += std::isalnum(static_cast<unsigned char>(*c)) ? std::string(1, *c)
                    : *c == ' '                                   ? std::string("Space")
                    : *c == '-'                                   ? std::string("Minus")
                                                                  : std::string("X");
        return "Base" + std::to_string(info.param.base) + "_" + (text.empty() ? "Empty" : text);
    });

TEST(ParseNumber, NullTextIsNotANumber)
{
    // Null text gives -1, unlike empty text, which gives 0.
    EXPECT_EQ(HexText::ParseNumber(nullptr, 16), -1);
}

}  // namespace
