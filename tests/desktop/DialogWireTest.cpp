// The text between the library and the helper keeps every value exactly,
// whatever characters it holds, and keeps repeated keys in order.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/DialogWire.h"

namespace {

using platform::DialogWire;

TEST(DialogWire, ValuesSurviveTheTripWhateverTheyHold)
{
    // Non-ASCII text, a real newline, a literal backslash-n, an '=', a lone backslash, CR LF and
    // an empty value must each come back unchanged.
    const std::string values[] = {"没有需要关闭的端口!", "两行\n第二行", "a\\nb", "x=y", "\\",
                                  "end\r\n", ""};
    DialogWire out;
    for (const auto& value : values)
        out.Add("text", value);
    out.Add("modelIndex", -1);
    const std::string text = out.Text();
    // Seven text values and modelIndex make eight lines, so a newline inside a value must be
    // written some other way than as a line break.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8) << "one line per field";

    const DialogWire in(text);
    EXPECT_EQ(in.Values("text"), std::vector<std::string>(std::begin(values), std::end(values)));
    // With repeated keys, Value gives the first.
    EXPECT_EQ(in.Value("text"), values[0]);
    EXPECT_EQ(in.Number("modelIndex", 7), -1);
}

TEST(DialogWire, NumbersThatAreNotWholeNumbersGiveTheFallback)
{
    const DialogWire in("a=12\nb=12x\nc=\nd=-3\nshown\n");
    EXPECT_EQ(in.Number("a", 0), 12);
    // "12x" and an empty value give the fallback, "-3" is read, and a line without '=' still
    // counts for Has.
    EXPECT_EQ(in.Number("b", 0), 0);
    EXPECT_EQ(in.Number("c", 5), 5);
    EXPECT_EQ(in.Number("d", 0), -3);
    EXPECT_EQ(in.Number("missing", 9), 9);
    EXPECT_TRUE(in.Has("shown"));
    EXPECT_FALSE(in.Has("end"));
}

}  // namespace
