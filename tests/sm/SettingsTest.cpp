// The SM section of the settings file and the encryption-machine settings
// dialog, as ConnectToHost and SMTypeSet use them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "SmHostFixture.h"

namespace {

using namespace sm_text;

std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using SmSettings = SmHostFixture;

// Reads the whole file as one string, so a test can compare it byte for byte with what it wrote
// and so prove the library left the file untouched.
TEST_F(SmSettings, MissingFileAsksCreatesTheFileAndConnects)
{
    SmSimulator machine({"--mode", "30"});
    // The dialog answer is queued before the call. The library stores each chosen index plus one:
    // mode index 1 becomes MODE=2 and model index 0 becomes SMTYPE=1. The other tests follow the
    // same rule: (0,1) gives MODE=1 and SMTYPE=2, and (-1,-1) gives 0 and 0.
    library.smDialogAnswers.push_back(
        DialogAnswer(1, 0, {127, 0, 0, 1}, std::to_string(machine.Port()).c_str()));
    ASSERT_FALSE(IniExists());
    EXPECT_EQ(ConnectToHost(), 1);
    ASSERT_EQ(library.smDialogsShown.size(), 1u);
    const TolvarSmDialog& shown = library.smDialogsShown[0];
    EXPECT_STREQ(shown.title, "加密机设置");
    EXPECT_STREQ(shown.modeTexts[0], "前置机");
    EXPECT_STREQ(shown.modelTexts[1], "五十六所");
    // With no settings file the dialog opens with no mode or model chosen (-1) and the port text
    // "0".
    EXPECT_EQ(shown.modeIndex, -1);
    EXPECT_EQ(shown.modelIndex, -1);
    EXPECT_STREQ(shown.portText, "0");
    EXPECT_EQ(IniValue("IP"), "127.0.0.1");
    EXPECT_EQ(IniValue("PORT"), std::to_string(machine.Port()));
    EXPECT_EQ(IniValue("SMTYPE"), "1");
    EXPECT_EQ(IniValue("MODE"), "2");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(CloseConnect(), 1);
}

TEST_F(SmSettings, InvalidSettingsShowTheMessageThenTheDialogAndCancelStaysOffline)
{
    // Each file gets exactly one setting wrong: model 3, mode 0, port -1, port 65536, an empty IP
    // or no IP line. No dialog answer is queued, so each dialog is cancelled.
    const char* files[] = {
        "[SM]\nIP=127.0.0.1\nPORT=9\nSMTYPE=3\nMODE=2\n",
        "[SM]\nIP=127.0.0.1\nPORT=9\nSMTYPE=1\nMODE=0\n",
        "[SM]\nIP=127.0.0.1\nPORT=-1\nSMTYPE=1\nMODE=2\n",
        "[SM]\nIP=127.0.0.1\nPORT=65536\nSMTYPE=1\nMODE=2\n",
        "[SM]\nIP=\nPORT=9\nSMTYPE=1\nMODE=2\n",
        "[SM]\nPORT=9\nSMTYPE=1\nMODE=2\n",
    };
    for (const char* file : files) {
        WriteIni(file);
        // Clearing the messages and dialogs on each pass keeps every file's expectations apart
        // from those of the file before it.
        ForgetMessages();
        library.smDialogsShown.clear();
        EXPECT_EQ(ConnectToHost(), 0) << file;
        EXPECT_EQ(library.smDialogsShown.size(), 1u) << file;
        // While offline, CloseConnect returns 0 and adds the not-connected message after the
        // settings message.
        EXPECT_EQ(CloseConnect(), 0);
        EXPECT_EQ(Messages(), (std::vector<std::string>{kSettingsWrong, kNotConnected})) << file;
        EXPECT_EQ(FileText(dir.File("SiCard.ini")), file) << "cancelling leaves the file as it was";
    }
}

TEST_F(SmSettings, InvalidSettingsConfirmedInTheDialogAreStoredAndUsed)
{
    SmSimulator host({"--mode", "frontend56"});
    // SMTYPE=7 is out of range. The comment line and the READER section before SM must survive the
    // rewrite that the confirmed dialog causes.
    WriteIni("; counter 3\n[READER]\nPORT=COM1\n[SM]\nIP=127.0.0.1\nPORT=9\nSMTYPE=7\nMODE=2\n");
    library.smDialogAnswers.push_back(
        DialogAnswer(0, 1, {127, 0, 0, 1}, std::to_string(host.Port()).c_str()));
    EXPECT_EQ(ConnectToHost(), 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{kSettingsWrong});
    EXPECT_EQ(IniValue("SMTYPE"), "2");
    EXPECT_EQ(IniValue("MODE"), "1");
    EXPECT_EQ(IniValue("PORT"), std::to_string(host.Port()));
    // A front-end link asks for the IK once on connecting, and nothing else reaches the host.
    EXPECT_EQ(host.TextRequests(), std::vector<std::string>{"READIK"});
    EXPECT_NE(FileText(dir.File("SiCard.ini")).find("; counter 3\n[READER]\nPORT=COM1\n"),
              std::string::npos);
}

TEST_F(SmSettings, PortZeroIsValidAndUsed)
{
    // Port 0 passes the settings check, so no dialog opens. The connection attempt itself then
    // fails with the cannot-connect message.
    WriteIni("[SM]\nIP=127.0.0.1\nPORT=0\nSMTYPE=1\nMODE=2\n");
    EXPECT_EQ(ConnectToHost(), 0);
    EXPECT_TRUE(library.smDialogsShown.empty());
    EXPECT_EQ(Messages(), std::vector<std::string>{"无法连接加密机!"});
}

TEST_F(SmSettings, DialogWithoutModelOrModeStoresZeroesWhichTheNextConnectRefuses)
{
    // SMTypeSet stores even an answer with nothing chosen. Indices of -1 plus one give 0, and
    // address fields of -1 are written as 0.0.0.0.
    library.smDialogAnswers.push_back(DialogAnswer(-1, -1, {-1, -1, -1, -1}, "0"));
    EXPECT_EQ(SMTypeSet(), 1);
    EXPECT_EQ(IniValue("IP"), "0.0.0.0");
    EXPECT_EQ(IniValue("PORT"), "0");
    EXPECT_EQ(IniValue("SMTYPE"), "0");
    EXPECT_EQ(IniValue("MODE"), "0");
    // The zero model and mode fail the check, so the dialog opens again. No second answer is
    // queued, so it is cancelled.
    EXPECT_EQ(ConnectToHost(), 0);  // the second dialog is cancelled
    EXPECT_EQ(Messages(), std::vector<std::string>{kSettingsWrong});
}

TEST_F(SmSettings, SMTypeSetStoresTheChoiceAndCancelTouchesNothing)
{
    // With no answer queued, the dialog is cancelled, SMTypeSet returns 0 and no file is created.
    EXPECT_EQ(SMTypeSet(), 0);
    EXPECT_FALSE(IniExists());

    library.smDialogAnswers.push_back(DialogAnswer(1, 1, {10, 20, 30, 40}, "abc"));
    // The port "abc" is rejected and the dialog is shown again with a notice. The second answer's
    // spaces around 8000 are accepted and dropped. That makes three dialogs: the earlier cancelled
    // one, then "abc", then " 8000 ".
    library.smDialogAnswers.push_back(DialogAnswer(1, 1, {10, 20, 30, 40}, " 8000 "));
    EXPECT_EQ(SMTypeSet(), 1);
    ASSERT_EQ(library.smDialogsShown.size(), 3u);
    EXPECT_EQ(library.smDialogsShown[1].notice, nullptr);
    EXPECT_STREQ(library.smDialogsShown[2].notice, "请输入一个整数。");
    EXPECT_EQ(IniValue("IP"), "10.20.30.40");
    EXPECT_EQ(IniValue("PORT"), "8000");
    EXPECT_EQ(IniValue("SMTYPE"), "2");
    EXPECT_EQ(IniValue("MODE"), "2");
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
