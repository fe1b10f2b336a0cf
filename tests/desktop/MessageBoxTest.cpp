// Message boxes as windows: shown with the library's caption and the
// system's text, blocking the call until the operator answers; and what
// happens when no window can be shown or the helper ends under the operator.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>

#include "DesktopHost.h"
#include "DesktopTest.h"
#include "PendingCall.h"
#include "SimulatedPort.h"
#include "TempDir.h"
#include "platform/DesktopFrontEnd.h"

namespace {

constexpr const char* kCaption = "TolvarICCard";

// The helper found first on the driver path records the request it was
// given, then hands it to the real helper: what the window shows is what
// the library sent down the pipe.
TEST_F(DesktopTest, AFailingCallShowsItsMessageAndReturnsAfterOk)
{
    DesktopHost host;
    const std::string recorder = host.Folder() + "/sicard-dialog";
    std::ofstream(recorder) << "#!/bin/sh\ntee '" << host.Folder() << "/request.txt' | '"
                            << SICARD_LIB_DIR << "/sicard-dialog'\n";
    chmod(recorder.c_str(), 0755);
    ScopedEnv path("SICARD_DRIVER_PATH", host.Folder() + ":" + SICARD_LIB_DIR);

    PendingCall call([&] { return host.Get<int (*)()>("ClosePort")(); });
    const std::string box = operator_.WaitForWindow(kCaption);
    ASSERT_FALSE(box.empty()) << "no message box appeared";
    operator_.Screenshot(box, "desktop-message");
    EXPECT_TRUE(call.Blocked()) << "the call returned while its message box was open";
    operator_.Keys(box, "Return");
    EXPECT_EQ(call.Result(), 0);
    EXPECT_TRUE(operator_.WaitGone(box));
    EXPECT_NE(ReadFile(host.Folder() + "/request.txt")
                  .find("caption=TolvarICCard\nkind=plain\ntext=没有需要关闭的端口!\nok=确定\n"),
              std::string::npos);
    EXPECT_EQ(host.Log(), std::vector<std::string>{"plain\t没有需要关闭的端口!"});
}

// ReaderSet on an open port asks whether to close it: OK closes the port
// and stores the new choice, Cancel leaves both as they were.
struct QuestionCase {
    const char* name;
    const char* answerKey;
    int result;
    const char* storedPort;
    int closeAfterwards;  // ClosePort's result once the call returned
};

void PrintTo(const QuestionCase& c, std::ostream* out) { *out << c.name; }

class QuestionTest : public DesktopTest, public testing::WithParamInterface<QuestionCase> {};

class OpenPortFixture : public SimulatedPort {
public:
    using SimulatedPort::File;
};

TEST_P(QuestionTest, TheOpenPortQuestionIsAnsweredInItsWindow)
{
    const QuestionCase& c = GetParam();
    OpenPortFixture port;
    port.Open();
    port.Get<int (*)(const TolvarOperatorUi*)>("TolvarSetOperatorUi")(nullptr);
    ScopedEnv desktop("SICARD_UI", "desktop");

    PendingCall call([&] { return port.Get<int (*)()>("ReaderSet")(); });
    const std::string dialog = operator_.WaitForWindow("IC卡设置");
    ASSERT_FALSE(dialog.empty());
    operator_.Click(dialog, 180, 70);            // the model list opens
    operator_.Keys("", "Home Down Return");      // 握奇CRW-III
    operator_.Click(dialog, 94, 220);            // USB1
    operator_.Click(dialog, 96, 266);            // 确认(&O)
    const std::string question = operator_.WaitForWindow(kCaption);
    ASSERT_FALSE(question.empty()) << "the question never appeared";
    operator_.Screenshot(question, "desktop-question");
    operator_.Keys(question, c.answerKey);
    EXPECT_EQ(call.Result(), c.result);
    const std::string settings = ReadFile(port.File("SiCard.ini"));
    EXPECT_NE(settings.find(std::string("PORT=") + c.storedPort), std::string::npos) << settings;
    ScopedEnv headless("SICARD_UI", "headless");
    EXPECT_EQ(port.Get<int (*)()>("ClosePort")(), c.closeAfterwards);
}

INSTANTIATE_TEST_SUITE_P(Answers, QuestionTest,
                         testing::Values(QuestionCase{"Ok", "Return", 1, "USB1", 0},
                                         QuestionCase{"Cancel", "Escape", 0, "COM1", 1}),
                         [](const testing::TestParamInfo<QuestionCase>& info) {
                             return info.param.name;
                         });

TEST_F(DesktopTest, AHelperKilledWhileItsDialogIsOpenCountsAsCancel)
{
    DesktopHost host;
    PendingCall call([&] { return host.Get<int (*)()>("ReaderSet")(); });
    const std::string dialog = operator_.WaitForWindow("IC卡设置");
    ASSERT_FALSE(dialog.empty());
    operator_.Click(dialog, 94, 148);  // COM1
    const pid_t helper = operator_.Owner(dialog);
    ASSERT_GT(helper, 0);
    ASSERT_EQ(kill(helper, SIGKILL), 0);
    EXPECT_EQ(call.Result(), 0);
    EXPECT_EQ(host.Settings(), "");
    EXPECT_TRUE(host.Log().empty());
}

// Without a display the helper cannot show anything: the library says so
// in one line and answers as it does without an operator.
TEST(DesktopFallback, AHelperThatCannotShowAWindowFallsBackToHeadless)
{
    DesktopHost host;
    ScopedEnv display("DISPLAY", std::nullopt);
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    testing::internal::CaptureStderr();
    EXPECT_EQ(host.Get<int (*)()>("ClosePort")(), 0);
    EXPECT_EQ(host.Get<int (*)()>("ReaderSet")(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("could not open the display"), std::string::npos) << err;
    EXPECT_NE(err.find("TolvarICCard: 没有需要关闭的端口!\n"), std::string::npos) << err;
    EXPECT_EQ(host.Settings(), "");
}

TEST(DesktopFallback, AMissingHelperFallsBackToHeadless)
{
    TempDir empty;
    ScopedEnv path("SICARD_DRIVER_PATH", empty.Path().string());
    platform::DesktopFrontEnd desktop;
    testing::internal::CaptureStderr();
    EXPECT_EQ(desktop.MessageBox(TOLVAR_MESSAGE_QUESTION, "端口处于打开状态，是否关闭后继续？"),
              TOLVAR_ANSWER_CANCEL);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("sicard-dialog was not found"), std::string::npos) << err;
    EXPECT_NE(err.find("TolvarICCard: 端口处于打开状态，是否关闭后继续？\n"), std::string::npos);
}

}  // namespace
