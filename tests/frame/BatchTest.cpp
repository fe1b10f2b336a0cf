// Command strings run as batches: in order, stopping at the first refusal,
// and never half-sent when the string itself is malformed.
#include <gtest/gtest.h>

#include "RecordingFrontEnd.h"
#include "ScriptedReader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class BatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(reader.CHexToBin, nullptr) << "libwdcrwv.so not found on SICARD_DRIVER_PATH";
    }

    int Send(const char* commands)
    {
        return reader.SendCommands(1, commands, &responseLength, response);
    }

    RecordingFrontEnd::Guard recorder;
    ScriptedReader reader;
    std::uint8_t responseLength = 0xEE;
    std::uint8_t response[256] = {0xEE};
};

TEST_F(BatchTest, CountZeroSendsNothingAndLeavesTheResponseAlone)
{
    EXPECT_EQ(Send("00"), 0x9000);
    EXPECT_TRUE(reader.sent.empty());
    EXPECT_EQ(responseLength, 0xEE);
    EXPECT_EQ(response[0], 0xEE);
    EXPECT_TRUE(recorder->messages.empty());
}

TEST_F(BatchTest, RunsEveryApduInOrderAndKeepsTheLastResponse)
{
    reader.script = {{0x9000, {0x01}}, {0x9000, {0xAB, 0xCD}}};
    EXPECT_EQ(Send("020700A40000023F000780E00001023f00TRAILING"), 0x9000);
    ASSERT_EQ(reader.sent.size(), 2u);
    EXPECT_EQ(reader.sent[0], (Bytes{0x00, 0xA4, 0x00, 0x00, 0x02, 0x3F, 0x00}));
    EXPECT_EQ(reader.sent[1], (Bytes{0x80, 0xE0, 0x00, 0x01, 0x02, 0x3F, 0x00}));
    ASSERT_EQ(responseLength, 2);
    EXPECT_EQ(response[0], 0xAB);
    EXPECT_EQ(response[1], 0xCD);
    EXPECT_TRUE(recorder->messages.empty());
}

TEST_F(BatchTest, AFailureAfterTheFirstApduStopsTheBatchWithOneMessage)
{
    reader.script = {{0x9000, {}}, {0x6A82, {}}, {0x9000, {}}};
    EXPECT_EQ(Send("03050084000008050084000008050084000008"), 0x6A82);
    EXPECT_EQ(reader.sent.size(), 2u);
    ASSERT_EQ(recorder->messages.size(), 1u);
    EXPECT_EQ(recorder->messages[0].text, "命令执行中失败！");
}

TEST_F(BatchTest, AFailureOfTheFirstApduShowsNoMessage)
{
    reader.script = {{0x6982, {}}};
    EXPECT_EQ(Send("02050084000008050084000008"), 0x6982);
    EXPECT_EQ(reader.sent.size(), 1u);
    EXPECT_TRUE(recorder->messages.empty());
}

TEST_F(BatchTest, MalformedStringsSendNothing)
{
    const char* malformed[] = {
        "",                                 // no count
        "0",                                // half a count
        "0G",                               // count not hex
        "01",                               // count without APDU
        "010500A40000",                     // APDU shorter than declared
        "010500A400000",                    // odd digit count inside the APDU
        "010500A40000ZZ",                   // non-hex digit inside the APDU
        "020500A4000000",                   // second APDU missing
        "020500A40000000700A40000023F",     // second APDU cut short
        "01 500A4000000",                   // a space in the length
    };
    for (const char* text : malformed) {
        EXPECT_EQ(Send(text), 0xFFFF) << '"' << text << '"';
        EXPECT_TRUE(reader.sent.empty()) << '"' << text << '"';
    }
    EXPECT_EQ(reader.SendCommands(1, nullptr, &responseLength, response), 0xFFFF);
    EXPECT_TRUE(reader.sent.empty());
    EXPECT_TRUE(recorder->messages.empty());
}

}  // namespace
