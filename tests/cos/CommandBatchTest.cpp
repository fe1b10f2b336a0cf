// Assembling command strings: count, then per APDU its length and bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApduBuilder.h"
#include "CommandBatch.h"

namespace {

using cosbuild::ApduBuilder;
using cosbuild::CommandBatch;

std::vector<char> Marked()
{
    return std::vector<char>(CommandBatch::kOutputSize, '#');
}

TEST(ApduBuilder, EncodesLcOnlyWithDataAndLeOnlyWhenSet)
{
    EXPECT_EQ(ApduBuilder(0x00, 0xA4, 0x00, 0x00).Bytes(),
              (std::vector<std::uint8_t>{0x00, 0xA4, 0x00, 0x00}));
    EXPECT_EQ(ApduBuilder(0x00, 0x84, 0x00, 0x00).Le(0x08).Bytes(),
              (std::vector<std::uint8_t>{0x00, 0x84, 0x00, 0x00, 0x08}));
    EXPECT_EQ(ApduBuilder(0x80, 0x5E, 0x01, 0x00).Data("12").Data(0xFF).Data("ab").Bytes(),
              (std::vector<std::uint8_t>{0x80, 0x5E, 0x01, 0x00, 0x03, 0x12, 0xFF, 0xAB}));
    EXPECT_EQ(
        ApduBuilder(0x00, 0xB2, 0x01, 0x04).Data(std::vector<std::uint8_t>{0x01}).Le(0x00).Bytes(),
        (std::vector<std::uint8_t>{0x00, 0xB2, 0x01, 0x04, 0x01, 0x01, 0x00}));
}

TEST(ApduBuilder, MalformedOrOversizedDataMakesItInvalid)
{
    EXPECT_TRUE(ApduBuilder(0x00, 0xD6, 0, 0).Data(std::string(2 * 250, '0').c_str()).IsValid());
    EXPECT_FALSE(ApduBuilder(0x00, 0xD6, 0, 0).Data(std::string(2 * 251, '0').c_str()).IsValid());
    // 250 data bytes and an Le make 256 bytes, one more than a length byte holds.
    EXPECT_FALSE(
        ApduBuilder(0x00, 0xD6, 0, 0).Data(std::string(2 * 250, '0').c_str()).Le(0).IsValid());
    EXPECT_FALSE(ApduBuilder(0x00, 0xD6, 0, 0).Data("123").IsValid());
    EXPECT_FALSE(ApduBuilder(0x00, 0xD6, 0, 0).Data("1G").IsValid());
    EXPECT_FALSE(ApduBuilder(0x00, 0xD6, 0, 0).Data(static_cast<const char*>(nullptr)).IsValid());
    // Once invalid, later good data does not repair it.
    EXPECT_FALSE(ApduBuilder(0x00, 0xD6, 0, 0).Data("XY").Data("00").IsValid());
    // A text far longer than any APDU.
    EXPECT_FALSE(ApduBuilder(0x00, 0xD6, 0, 0).Data(std::string(100000, '0').c_str()).IsValid());
}

TEST(CommandBatch, WritesCountLengthsAndUpperCaseBytes)
{
    std::vector<char> out = Marked();
    const int result = CommandBatch()
                           .Add(ApduBuilder(0x00, 0xA4, 0x00, 0x00).Data("3f00"))
                           .Add(ApduBuilder(0x80, 0xE0, 0x00, 0x01).Data("3F00"))
                           .WriteTo(out.data());
    ASSERT_EQ(result, CommandBatch::kBuilt);
    EXPECT_STREQ(out.data(), "020700A40000023F000780E00001023F00");
    EXPECT_EQ(out[35], '#');  // nothing past the NUL
}

TEST(CommandBatch, AnEmptyBatchIsTheCountZero)
{
    std::vector<char> out = Marked();
    ASSERT_EQ(CommandBatch().WriteTo(out.data()), CommandBatch::kBuilt);
    EXPECT_STREQ(out.data(), "00");
}

TEST(CommandBatch, WritesNothingWhenAnyApduIsInvalid)
{
    std::vector<char> out = Marked();
    const int result = CommandBatch()
                           .Add(ApduBuilder(0x00, 0xA4, 0x00, 0x00).Data("3F00"))
                           .Add(ApduBuilder(0x00, 0xD6, 0x00, 0x00).Data("12345"))
                           .WriteTo(out.data());
    EXPECT_EQ(result, CommandBatch::kRefused);
    EXPECT_EQ(out, Marked());
}

TEST(CommandBatch, RefusesATextThatWouldNotFitTheBuffer)
{
    // Each 255-byte APDU takes 512 characters: one fits with its count and
    // NUL, two do not.
    const ApduBuilder longest =
        ApduBuilder(0x00, 0xD6, 0, 0).Data(std::string(2 * 250, 'A').c_str());
    std::vector<char> out = Marked();
    ASSERT_EQ(CommandBatch().Add(longest).WriteTo(out.data()), CommandBatch::kBuilt);
    EXPECT_EQ(std::string(out.data()).size(), 2u + 2u + 510u);

    out = Marked();
    EXPECT_EQ(CommandBatch().Add(longest).Add(longest).WriteTo(out.data()), CommandBatch::kRefused);
    EXPECT_EQ(out, Marked());
}

TEST(CommandBatch, TheLongestTextThatFitsLeavesRoomForItsNul)
{
    // An APDU with d data bytes takes 2 + 2 x (5 + d) characters. Count, 250
    // and 236 data bytes make 998 characters and the NUL: it fits; 237 data
    // bytes make 1000 and the NUL would be the 1001st.
    auto batch = [](std::size_t second) {
        return CommandBatch()
            .Add(ApduBuilder(0x00, 0xD6, 0, 0).Data(std::string(2 * 250, '1').c_str()))
            .Add(ApduBuilder(0x00, 0xD6, 0, 0).Data(std::string(2 * second, '2').c_str()));
    };
    ASSERT_TRUE(batch(236).Text().has_value());
    EXPECT_EQ(batch(236).Text()->size(), CommandBatch::kOutputSize - 2);
    std::vector<char> out = Marked();
    EXPECT_EQ(batch(236).WriteTo(out.data()), CommandBatch::kBuilt);
    EXPECT_EQ(out[CommandBatch::kOutputSize - 2], '\0');
    EXPECT_EQ(out[CommandBatch::kOutputSize - 1], '#');

    out = Marked();
    EXPECT_FALSE(batch(237).Text().has_value());
    EXPECT_EQ(batch(237).WriteTo(out.data()), CommandBatch::kRefused);
    EXPECT_EQ(out, Marked());
}

TEST(CommandBatch, RefusesANullBuffer)
{
    EXPECT_EQ(CommandBatch().Add(ApduBuilder(0x00, 0x84, 0, 0).Le(8)).WriteTo(nullptr),
              CommandBatch::kRefused);
}

}  // namespace
