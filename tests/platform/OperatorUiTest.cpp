// Messages reach the operator through the current front end and the message
// log; nobody answering means Cancel.
#include <gtest/gtest.h>

#include <fstream>

#include "RecordingFrontEnd.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "platform/OperatorUi.h"

namespace {

using platform::OperatorUi;

TEST(OperatorUi, HeadlessQuestionsAnswerCancelAndDialogsAreCancelled)
{
    // A null front end is the headless case: the question answers false, both dialogs return
    // false, and the question's text goes to standard error.
    OperatorUi::SetFrontEnd(nullptr);
    // Capturing starts before the calls so that the question's text can be searched for
    // afterwards.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OperatorUi::Ask("端口处于打开状态，是否关闭后继续？"));
    TolvarReaderDialog reader{};
    reader.title = "IC卡设置";
    EXPECT_FALSE(OperatorUi::RunReaderDialog(reader));
    TolvarSmDialog sm{};
    sm.title = "加密机设置";
    EXPECT_FALSE(OperatorUi::RunSmDialog(sm));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("端口处于打开状态，是否关闭后继续？"), std::string::npos);
}

TEST(OperatorUi, TheFrontEndReceivesKindAndExactText)
{
    RecordingFrontEnd::Guard recorder;
    // With the recorder answering OK, Ask returns true; every call is recorded once, with its
    // kind, in call order.
    recorder->questionAnswer = TOLVAR_ANSWER_OK;
    OperatorUi::Show("打开端口失败！");
    OperatorUi::ShowError("读文件失败!错误编号为：0x6a82");
    EXPECT_TRUE(OperatorUi::Ask("是否继续？"));
    // Show, ShowError and Ask make exactly one record each, three in all.
    ASSERT_EQ(recorder->messages.size(), 3u);
    EXPECT_EQ(recorder->messages[0].kind, TOLVAR_MESSAGE_PLAIN);
    EXPECT_EQ(recorder->messages[0].text, "打开端口失败！");
    EXPECT_EQ(recorder->messages[1].kind, TOLVAR_MESSAGE_ERROR);
    EXPECT_EQ(recorder->messages[2].kind, TOLVAR_MESSAGE_QUESTION);
}

TEST(OperatorUi, EveryMessageIsAppendedToTheLogOneLineEach)
{
    TempDir dir;
    const std::string log = dir.File("ui.log");
    // SICARD_MESSAGE_LOG names the file that every message is appended to.
    ScopedEnv env("SICARD_MESSAGE_LOG", log);
    RecordingFrontEnd::Guard recorder;
    OperatorUi::Show("第一行\n第二行");
    OperatorUi::ShowError("错误编号为：0xffff");
    // Ask's answer is ignored here; only its log line is checked.
    OperatorUi::Ask("继续？");

    std::ifstream in(log);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line))
        lines.push_back(line);
    // Each line is the kind, a tab and the text, with a line break inside a message written as a
    // space so every message stays on one line.
    EXPECT_EQ(lines, (std::vector<std::string>{"plain\t第一行 第二行", "error\t错误编号为：0xffff",
                                               "question\t继续？"}));
}

}  // namespace
