// A new IK from a "五十六所" machine: the A-card question, the five requests,
// the IK stored in the settings file and used by later key requests, in this
// process and in a new one.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "Oracle.h"
#include "SmHostFixture.h"

namespace {

using namespace sm_text;

constexpr const char* kDiv1 = "1122334455667788";

// Runs sm_key_helper in a new process (it inherits the settings file and the
// message log) and returns what it printed.
std::string RunHelper(const std::vector<std::string>& arguments)
{
    std::vector<std::string> all = {SICARD_BIN_DIR "/sm_key_helper"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int output[2];
    if (pipe(output) != 0)
        return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(output[1]);
    std::string printed;
    char c;
    while (read(output[0], &c, 1) == 1)
        printed += c;
    close(output[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return printed;
}

std::string ExpectedKey16(const std::string& index)
{
    return oracle::DiversifiedKey(index, kDiv1, "", 16);
}

using SmSetKey = SmHostFixture;

TEST_F(SmSetKey, CancellingTheACardQuestionSendsNothing)
{
    SmSimulator machine({"--mode", "56"});
    ASSERT_EQ(ConnectByParm(machine.Port(), 2, 2), 1);
    EXPECT_EQ(SetKeyToSM("2", "12345678"), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{kAskACard});
    ASSERT_EQ(library.messages.size(), 1u);
    EXPECT_EQ(library.messages[0].kind, TOLVAR_MESSAGE_QUESTION);
    EXPECT_TRUE(machine.Requests().empty());
    EXPECT_FALSE(IniExists());
}

TEST_F(SmSetKey, RefusedOnAFrontEndLinkAndOnModel30)
{
    SmSimulator host({"--mode", "frontend56"});
    SmSimulator machine30({"--mode", "30"});
    ASSERT_EQ(ConnectByParm(host.Port(), 2, 1), 1);
    EXPECT_EQ(SetKeyToSM("2", "12345678"), 0);
    ASSERT_EQ(ConnectByParm(machine30.Port(), 1, 2), 1);
    EXPECT_EQ(SetKeyToSM("2", "12345678"), 0);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"连接前置机不允许设置IK！", "三零所机型无需设置IK！"}));
    EXPECT_EQ(host.Requests().size(), 1u);  // READIK only
    EXPECT_TRUE(machine30.Requests().empty());
}

TEST_F(SmSetKey, NewIkIsStoredAndUsedHereAndInANewProcess)
{
    SmSimulator machine({"--mode", "56"});
    WriteIni("[SM]\nIP=127.0.0.1\n");
    ASSERT_EQ(ConnectByParm(machine.Port(), 2, 2), 1);
    library.questionAnswer = TOLVAR_ANSWER_OK;
    ASSERT_EQ(SetKeyToSM("2", "12345678"), 1);

    const std::string linkHex = OpenSslDes::ToHex(oracle::LinkKey());
    EXPECT_EQ(machine.TextRequests(),
              (std::vector<std::string>{"FC12345678", "F0" + linkHex, "F220",
                                        "F4200000080000000000000000", "FE"}));
    const std::string ikValue = oracle::IkUnderLinkKey('2');
    EXPECT_EQ(IniValue("IKINDEX"), "2");
    EXPECT_EQ(IniValue("IKLENGTH"), "32");
    EXPECT_EQ(IniValue("IKVALUE"), ikValue);
    EXPECT_EQ(IniValue("IP"), "127.0.0.1");
    EXPECT_EQ(Messages(), std::vector<std::string>{kAskACard});

    // This link goes on with the new IK under its own index.
    char key[40] = {};
    ASSERT_EQ(GetKeyFromSM("2", "0001", kDiv1, nullptr, key), 1);
    EXPECT_EQ(key, ExpectedKey16("0001"));
    EXPECT_EQ(machine.TextRequests().back().substr(0, 3), "F62");

    // A new process loads the IK from the file.
    const std::size_t before = machine.Requests().size();
    EXPECT_EQ(RunHelper({std::to_string(machine.Port()), "2", "0004", kDiv1}),
              "1 " + ExpectedKey16("0004") + "\n");
    const auto requests = machine.TextRequests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().substr(0, 10), "F621200005");
    EXPECT_EQ(Messages(), std::vector<std::string>{kAskACard});
}

}  // namespace
