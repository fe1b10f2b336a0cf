// sicard as an operator or a script runs it: whole-line answers, prompts on
// lines of their own, outputs by name and only for calls that succeeded,
// exit statuses that tell a failed call, help for every function, and --help
// in every tool.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "ToolRun.h"

namespace {

struct SessionRun {
    int status = -1;
    std::string out;  // standard output
    std::string all;  // standard output, then standard error
};

class SicardToolTest : public ::testing::Test {
protected:
    // Runs `program arguments` with `input` on standard input, in a settings
    // and port environment of this test's own.
    SessionRun Run(const std::string& program, const std::string& arguments,
                   const std::string& input = "")
    {
        std::ofstream(dir.File("input")) << input;
        const std::string env = "SICARD_INI=" + dir.File("SiCard.ini") +
                                " SICARD_SIM_DIR=" + dir.File("ports") + " ";
        const std::string tool = std::string(SICARD_BIN_DIR) + "/" + program + " " + arguments +
                                 " <" + dir.File("input");
        const ToolRun run(env + tool + " 2>" + dir.File("errors"));
        return SessionRun{run.status, run.output, run.output + ReadFile(dir.File("errors"))};
    }

    std::string Settings() const { return ReadFile(dir.File("SiCard.ini")); }

    TempDir dir;
};

bool HasLine(const std::string& text, const std::string& line)
{
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST_F(SicardToolTest, AnAnswerLongerThanAnyBufferStaysOneAnswer)
{
    // The reader dialog: Watchdata (1) on COM1 (0), then a long OK. What
    // follows the answer must be the next call, not the rest of the answer.
    const SessionRun run =
        Run("sicard", "run",
            "ReaderSet\n1\n0\nOK - the operator at counter 3 confirms the reader settings\n"
            "CreatPubKey 1234567890123456 01 -\n");
    EXPECT_EQ(run.status, 0) << run.all;
    EXPECT_TRUE(HasLine(run.out, "ReaderSet = 1")) << run.out;
    EXPECT_TRUE(HasLine(run.out, "CreatPubKey = 1")) << run.out;
    EXPECT_EQ(run.all.find("unknown card function"), std::string::npos) << run.all;
    EXPECT_NE(Settings().find("READERTYPE=1"), std::string::npos) << Settings();
    EXPECT_NE(Settings().find("PORT=COM1"), std::string::npos) << Settings();
    // Input is no terminal: each prompt ends its line.
    EXPECT_TRUE(HasLine(run.out, "确定(O) / 取消(C)? ")) << run.out;
}

TEST_F(SicardToolTest, OutputsAreNamedAndShownOnlyForACallThatSucceeded)
{
    SessionRun run = Run("sicard", "call CreatPubKey 1234567890123456 01 -");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(HasLine(run.out, "  issuingKeyOut: TVLXRPRXLL000001")) << run.out;

    // No port is open: the library refuses, and the untouched buffer is not shown.
    run = Run("sicard", "call GetResetInfo 111111111111 -");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(HasLine(run.out, "GetResetInfo = 0")) << run.out;
    EXPECT_EQ(run.out.find("resetInfoOut"), std::string::npos) << run.out;
    EXPECT_NE(run.all.find("读卡器未初始化，请执行打开端口操作!"), std::string::npos) << run.all;
}

TEST_F(SicardToolTest, RunExitsNonZeroWhenACallDidNotEndAsWritten)
{
    struct Case {
        const char* script;
        int status;
    };
    const Case cases[] = {
        {"CreatPubKey 1234567890123456 01 -\n# a comment\n\necho note\n", 0},
        {"CreatPubKey 1234567890123456 01 -\nGetBalance 02 -\n", 1},  // no port: refused
        {"!GetBalance 02 -\n", 0},                                      // refused, as written
        {"!CreatPubKey 1234567890123456 01 -\n", 1},                    // succeeded, not refused
        {"NoSuchFunction\n", 1},
        {"CreatPubKey 1234567890123456\n", 1},                          // an argument short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Run("sicard", "run", c.script).status, c.status);
    }
    EXPECT_TRUE(HasLine(Run("sicard", "run", "echo a note for the operator\n").out,
                        "a note for the operator"));
}

TEST_F(SicardToolTest, SmokeChecksEveryFunctionAndACall)
{
    const SessionRun run = Run("sicard", "smoke");
    EXPECT_EQ(run.status, 0) << run.all;
    EXPECT_TRUE(HasLine(run.out, "36 card functions exported")) << run.out;
    EXPECT_TRUE(HasLine(run.out, "CreatPubKey = 1")) << run.out;

    // A library that is not the card library is refused, not called.
    const SessionRun other =
        Run("sicard", std::string("--lib ") + SICARD_LIB_DIR + "/libwdcrwv.so smoke");
    EXPECT_EQ(other.status, 2) << other.all;
    EXPECT_NE(other.all.find("is not the card library"), std::string::npos) << other.all;
}

// Every function listed has help with one line per argument and an example.
TEST_F(SicardToolTest, HelpExplainsEveryFunction)
{
    std::istringstream list(Run("sicard", "list").out);
    std::string line;
    int functions = 0;
    while (std::getline(list, line)) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        int arguments = 0;
        for (std::string word; words >> word;)
            arguments += word.find(':') != std::string::npos ? 1 : 0;
        SCOPED_TRACE(name);
        const SessionRun help = Run("sicard", "help " + name);
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find("sicard call " + name), std::string::npos) << help.out;
        std::istringstream helpLines(help.out);
        int argumentLines = 0;
        for (std::string h; std::getline(helpLines, h);)
            argumentLines += h.rfind("  ", 0) == 0 && h.rfind("  sicard call", 0) != 0 ? 1 : 0;
        EXPECT_EQ(argumentLines, arguments) << help.out;
        ++functions;
    }
    EXPECT_EQ(functions, 36);

    const SessionRun help = Run("sicard", "help GetKeyFromSM");
    EXPECT_NE(help.out.find("keyLengthCode"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("keyOut         text out"), std::string::npos) << help.out;
    EXPECT_EQ(Run("sicard", "help NoSuchFunction").status, 2);
    const SessionRun twoWords = Run("sicard", "help OpenPort extra");
    EXPECT_EQ(twoWords.status, 2);
    EXPECT_EQ(twoWords.all.find("unknown card function"), std::string::npos) << twoWords.all;
}

TEST_F(SicardToolTest, HelpExitsZeroInEveryTool)
{
    for (const char* tool : {"sicard", "sicard-sim", "sicard-smsim", "sicard-vicc"}) {
        SCOPED_TRACE(tool);
        const SessionRun run = Run(tool, "--help");
        EXPECT_EQ(run.status, 0) << run.all;
        EXPECT_NE(run.out.find("usage"), std::string::npos) << run.out;
    }
}

}  // namespace
