// The operator sees exactly one message per failure, in the library's own words.
#include <gtest/gtest.h>

#include "RecordingFrontEnd.h"
#include "work/CardWork.h"

namespace {

TEST(ShowError, AppendsTheStatusWordInLowerCaseHexWithoutLeadingZeros)
{
    // The status is printed in lower-case hex without padding. For example, 0x0085 ends the text
    // with "0x85", and 0 ends it with "0x0". Every case has kind ERROR.
    struct Case {
        int status;
        const char* expected;
    } cases[] = {
        {0x6A82, "读文件失败!错误编号为：0x6a82"},
        {0x6200, "读文件失败!错误编号为：0x6200"},
        {0xFFFF, "读文件失败!错误编号为：0xffff"},
        {0x0085, "读文件失败!错误编号为：0x85"},
        {0, "读文件失败!错误编号为：0x0"},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so every case must produce exactly one message of its own.
        RecordingFrontEnd::Guard recorder;
        CardWork::ShowError("读文件失败!错误编号为：", c.status);
        ASSERT_EQ(recorder->messages.size(), 1u);
        EXPECT_EQ(recorder->messages[0].text, c.expected);
        EXPECT_EQ(recorder->messages[0].kind, TOLVAR_MESSAGE_ERROR);
    }
}

TEST(StateChecks, ReaderCheckFailsFirstOnAFreshWorkObject)
{
    RecordingFrontEnd::Guard recorder;
    CardWork work;
    // On a fresh object, kAllChecks fails on the reader, and only that one message appears.
    EXPECT_FALSE(work.PassesChecks(CardWork::kAllChecks));
    ASSERT_EQ(recorder->messages.size(), 1u);
    EXPECT_EQ(recorder->messages[0].text, "读卡器未初始化，请执行打开端口操作!");
    EXPECT_EQ(recorder->messages[0].kind, TOLVAR_MESSAGE_PLAIN);
}

TEST(StateChecks, MemoryCardCheckAloneShowsNothingWhenNoMemoryCardWasFound)
{
    RecordingFrontEnd::Guard recorder;
    CardWork work;
    // With no memory card found, the memory-card check passes silently. It is not a reader check.
    EXPECT_TRUE(work.PassesChecks(CardWork::kMemoryCardCheck));
    EXPECT_TRUE(recorder->messages.empty());
}

// Operations that need a reader refuse with the reader message and no other.
TEST(StateChecks, CardOperationsWithoutAReaderShowOneMessage)
{
    RecordingFrontEnd::Guard recorder;
    CardWork work;
    char buffer[64] = {};
    // The operations run left to right in the braced list, which keeps results[i] paired with
    // messages[i]. Null buffers and empty texts make no difference: each call shows only the
    // reader message.
    const int results[] = {
        work.CreateDF(0, nullptr, "3F00", "", 0x33), work.CreateED(), work.ClearCard(),
        work.AllAuth("00112233445566778899AABBCCDDEEFF"), work.WriteEF(1, "0000", "00"),
        work.GetBalance("02", buffer), work.ReadEF(1, "0000", "06", nullptr),
        work.SelectPath("MF"), work.PSAM_ReadFile("0016", 1, "0000", "06", nullptr),
    };
    ASSERT_EQ(recorder->messages.size(), std::size(results));
    for (std::size_t i = 0; i < std::size(results); ++i) {
        EXPECT_EQ(results[i], 0) << "operation " << i;
        EXPECT_EQ(recorder->messages[i].text, "读卡器未初始化，请执行打开端口操作!") << "operation " << i;
    }
}

}  // namespace
