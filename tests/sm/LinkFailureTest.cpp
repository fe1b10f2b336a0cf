// What the operator sees when the link or the machine fails, and what the
// link leaves behind: one message per failure, no socket left open, nothing
// read beyond the bytes that arrived.
#include <gtest/gtest.h>

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "Oracle.h"
#include "SmHostFixture.h"

namespace {

using namespace sm_text;

constexpr const char* kDiv1 = "1122334455667788";
// Prefixes of the machine error messages; the tests append the error code in hex, such as 0x85.
constexpr const char* kError30 = "三零所加密机返回值错误！错误编号为：";
constexpr const char* kError56 = "五十六所加密机返回值错误！错误编号为：";

// Sockets open in this process: only the library's, the simulator runs apart.
int OpenSockets()
{
    // Reads each entry of /proc/self/fd and counts those whose link target starts with socket:.
    // The zeroed buffer and the size minus one keep the unterminated readlink result a C string.
    // Entries such as . and .. fail readlink and are not counted.
    int count = 0;
    DIR* folder = opendir("/proc/self/fd");
    while (dirent* entry = readdir(folder)) {
        char target[64] = {};
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        if (readlink(path.c_str(), target, sizeof target - 1) > 0 &&
            std::string(target).rfind("socket:", 0) == 0)
            ++count;
    }
    closedir(folder);
    return count;
}

// A loopback port on which nothing listens.
int ClosedPort()
{
    // Binding to port 0 lets the kernel pick a free loopback port; getsockname reads it back, then
    // the socket is closed, so nothing listens on the number returned.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

using SmLinkFailure = SmHostFixture;

TEST_F(SmLinkFailure, RefusedConnectionNamesThePeerOfTheModeAndLeavesNoSocket)
{
    // Mode 1 names the front-end host in its message, and modes 2 and 0 name the machine; smType
    // does not change the text.
    struct Case {
        int smType, mode;
        const char* ip;
        const char* message;
    } cases[] = {
        {1, 1, "127.0.0.1", "无法连接前置机!"},
        {2, 1, "127.0.0.1", "无法连接前置机!"},
        {1, 2, "127.0.0.1", "无法连接加密机!"},
        {2, 2, "127.0.0.1", "无法连接加密机!"},
        {1, 2, "localhost", "无法连接加密机!"},  // names are not resolved
        {0, 0, "127.0.0.1", "无法连接加密机!"},  // no mode chosen: the machine is named
    };
    // The port and the socket count are taken once, so every case must leave the count as it found
    // it.
    const int port = ClosedPort();
    const int before = OpenSockets();
    for (const Case& c : cases) {
        // Messages are cleared for each case so that each comparison holds exactly the one message
        // of its own failed connect.
        ForgetMessages();
        EXPECT_EQ(ConnectByParm(port, c.smType, c.mode, c.ip), 0);
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.ip << " mode " << c.mode;
        EXPECT_EQ(OpenSockets(), before);
    }
}

TEST_F(SmLinkFailure, FrontEndHostClosingOnReadIkFailsTheConnect)
{
    SmSimulator host({"--mode", "frontend56", "--fault", "close-on-readik"});
    const int before = OpenSockets();
    EXPECT_EQ(ConnectByParm(host.Port(), 2, 1), 0);
    // Two messages for one failure: the receive failure from the front-end host, then the IK fetch
    // message.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"无法接受前置机数据!", kIkFetch}));
    EXPECT_EQ(OpenSockets(), before);
    // CloseConnect returning 0 with the not-connected message shows that the failed connect left
    // no connection behind.
    EXPECT_EQ(CloseConnect(), 0);
    EXPECT_EQ(Messages().back(), kNotConnected);
}

// The rest of an IK answer is awaited until the receive time-out.
TEST_F(SmLinkFailure, IkAnswerTooShortForAnIkFailsTheConnect)
{
    // A one-second receive time-out keeps the wait for the rest of the 20-byte answer short.
    ScopedEnv timeout("SICARD_SM_RECEIVE_TIMEOUT", "1");
    SmSimulator host({"--mode", "frontend56", "--fault", "truncate=20"});
    const int before = OpenSockets();
    EXPECT_EQ(ConnectByParm(host.Port(), 2, 1), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"无法接受前置机数据!", kIkFetch}));
    EXPECT_EQ(OpenSockets(), before);
    EXPECT_EQ(CloseConnect(), 0);
}

TEST_F(SmLinkFailure, ANewConnectReplacesTheOpenConnection)
{
    SmSimulator machine({"--mode", "30"});
    const int before = OpenSockets();
    ASSERT_EQ(ConnectByParm(machine.Port(), 1, 2), 1);
    ASSERT_EQ(ConnectByParm(machine.Port(), 1, 2), 1);
    // Two connects leave only one extra socket: the second connect closed the first socket before
    // opening its own.
    EXPECT_EQ(OpenSockets(), before + 1);
    EXPECT_EQ(CloseConnect(), 1);
    EXPECT_EQ(OpenSockets(), before);
    // A second close finds nothing open, fails, and gives the only message of the test.
    EXPECT_EQ(CloseConnect(), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{kNotConnected});
}

TEST_F(SmLinkFailure, MachineErrorCodesAreShownFromByte9)
{
    SmSimulator machine30({"--mode", "30"});
    ASSERT_EQ(ConnectByParm(machine30.Port(), 1, 2), 1);
    char key[40] = {};
    // Both length codes fail on index 0999 with machine code 0x85, one message each.
    EXPECT_EQ(GetKeyFromSM("2", "0999", kDiv1, nullptr, key), 0);  // no such key
    EXPECT_EQ(GetKeyFromSM("1", "0999", kDiv1, nullptr, key), 0);
    EXPECT_EQ(machine30.Requests().size(), 2u) << "the 8-byte path stops after the refused first request";

    SmSimulator machine56({"--mode", "56"});
    ASSERT_EQ(ConnectByParm(machine56.Port(), 2, 2), 1);
    // The A-card question is answered OK so that the store goes on to its request; the machine's
    // answer then gives code 0x33.
    library.questionAnswer = TOLVAR_ANSWER_OK;
    EXPECT_EQ(SetKeyToSM("2", "00000000"), 0);  // not the A card's code
    // One text request, FC followed by the given card code, is all that is sent before the
    // refusal.
    EXPECT_EQ(machine56.TextRequests(), std::vector<std::string>{"FC00000000"});
    EXPECT_EQ(Messages(), (std::vector<std::string>{std::string(kError30) + "0x85",
                                                    std::string(kError30) + "0x85", kAskACard,
                                                    std::string(kError56) + "0x33"}));
    // The output buffer keeps the zeros it started with after every failure.
    EXPECT_STREQ(key, "");
}

TEST_F(SmLinkFailure, WrongCheckValueOrMacIsRefused)
{
    SmSimulator machine30({"--mode", "30", "--fault", "bad-mac"});
    SmSimulator machine56({"--mode", "56", "--fault", "bad-mac"});
    // The settings file supplies the IK that the model-56 direct key request needs.
    WriteIni(IkSettings('1'));
    char key[40] = {};
    ASSERT_EQ(ConnectByParm(machine30.Port(), 1, 2), 1);
    EXPECT_EQ(GetKeyFromSM("1", "0001", kDiv1, nullptr, key), 0);
    EXPECT_EQ(GetKeyFromSM("2", "0001", kDiv1, nullptr, key), 0);
    ASSERT_EQ(ConnectByParm(machine56.Port(), 2, 2), 1);
    EXPECT_EQ(GetKeyFromSM("2", "0001", kDiv1, nullptr, key), 0);
    library.questionAnswer = TOLVAR_ANSWER_OK;
    EXPECT_EQ(SetKeyToSM("2", "12345678"), 0);
    EXPECT_STREQ(key, "");
    // One MAC message per failed call; only SetKeyToSM shows the A-card question before its own.
    EXPECT_EQ(Messages(), (std::vector<std::string>{kMacFailed, kMacFailed, kMacFailed, kAskACard,
                                                    kMacFailed}));
    EXPECT_EQ(IniValue("IKINDEX"), "1") << "an IK whose MAC failed is not stored";
    EXPECT_EQ(machine56.TextRequests().back().substr(0, 2), "F4") << "FE is not sent after a failure";
}

TEST_F(SmLinkFailure, MissingOrUnusableIkInTheFileSendsNothing)
{
    const std::string value = oracle::IkUnderLinkKey('1');
    // In order: an empty file, then files lacking IKINDEX, IKLENGTH or IKVALUE, a value cut to 20
    // characters, and a 32-character value with no hex digit.
    const std::string files[] = {
        "",
        "[SM]\nIKLENGTH=32\nIKVALUE=" + value + "\n",
        "[SM]\nIKINDEX=1\nIKVALUE=" + value + "\n",
        "[SM]\nIKINDEX=1\nIKLENGTH=32\n",
        "[SM]\nIKINDEX=1\nIKLENGTH=32\nIKVALUE=" + value.substr(0, 20) + "\n",
        "[SM]\nIKINDEX=1\nIKLENGTH=32\nIKVALUE=" + std::string(32, 'G') + "\n",
    };
    SmSimulator machine({"--mode", "56"});
    ASSERT_EQ(ConnectByParm(machine.Port(), 2, 2), 1);
    for (const std::string& file : files) {
        WriteIni(file);
        ForgetMessages();
        char key[40] = {};
        EXPECT_EQ(GetKeyFromSM("2", "0001", kDiv1, nullptr, key), 0) << file;
        // Each file fails with the settings-read message alone, and across all six files the
        // machine receives no request.
        EXPECT_EQ(Messages(), std::vector<std::string>{kIniRead}) << file;
    }
    EXPECT_TRUE(machine.Requests().empty());
}

TEST_F(SmLinkFailure, SMTypeSetIsRefusedWhileConnected)
{
    SmSimulator host({"--mode", "frontend56"});
    ASSERT_EQ(ConnectByParm(host.Port(), 2, 1), 1);
    // A dialog answer is queued, but smDialogsShown staying empty proves that the refusal comes
    // before any dialog is shown.
    library.smDialogAnswers.push_back(DialogAnswer(1, 1, {127, 0, 0, 1}, "9"));
    EXPECT_EQ(SMTypeSet(), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"已连接加密机，不能重设加密机，请断开连接后重试!"});
    EXPECT_TRUE(library.smDialogsShown.empty());
}

// A receive that times out is a failure with the receive message, within
// the time-out. The socket is closed, so that the answer cannot turn up
// later as another request's; the host's connection stays open until the
// host closes it, and the next request connects again.
TEST_F(SmLinkFailure, UnansweredRequestFailsWithinTheTimeOut)
{
    ScopedEnv timeout("SICARD_SM_RECEIVE_TIMEOUT", "1");
    SmSimulator machine({"--mode", "30", "--fault", "no-answer"});
    const int before = OpenSockets();
    ASSERT_EQ(ConnectByParm(machine.Port(), 1, 2), 1);
    char key[40] = {};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GetKeyFromSM("2", "0001", kDiv1, nullptr, key), 0);
    // The bound is the one-second time-out plus three seconds of slack.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1 + 3));
    EXPECT_EQ(OpenSockets(), before);
    library.smDialogAnswers.push_back(DialogAnswer(1, 0, {127, 0, 0, 1}, "9"));
    EXPECT_EQ(SMTypeSet(), 0) << "the host's connection is still open";
    // The next request connects again, so the machine has seen two requests and the close after it
    // succeeds.
    EXPECT_EQ(GetKeyFromSM("2", "0001", kDiv1, nullptr, key), 0);
    EXPECT_EQ(machine.Requests().size(), 2u);
    EXPECT_EQ(CloseConnect(), 1);
    EXPECT_EQ(OpenSockets(), before);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"无法接受加密机数据!",
                                                    "已连接加密机，不能重设加密机，请断开连接后重试!",
                                                    "无法接受加密机数据!"}));
}

// 0.0.0.0, what the settings dialog gives for an empty address, names no
// host: the connect fails, also with a machine listening on this computer.
TEST_F(SmLinkFailure, UnspecifiedAddressIsRefused)
{
    SmSimulator machine({"--mode", "30"});
    EXPECT_EQ(ConnectByParm(machine.Port(), 1, 2, "0.0.0.0"), 0);
    library.smDialogAnswers.push_back(
        DialogAnswer(0, 0, {-1, -1, -1, -1}, std::to_string(machine.Port()).c_str()));
    EXPECT_EQ(ConnectToHost(), 0);
    // The dialog's address is written to the settings file even though the connect then fails.
    EXPECT_EQ(IniValue("IP"), "0.0.0.0");
    EXPECT_EQ(CloseConnect(), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"无法连接加密机!", "无法连接前置机!", kNotConnected}));
}

TEST_F(SmLinkFailure, SendWithoutAConnectionNamesThePeer)
{
    SmSimulator machine({"--mode", "30"});
    ASSERT_EQ(ConnectByParm(machine.Port(), 1, 2), 1);
    ASSERT_EQ(CloseConnect(), 1);
    char key[40] = {};
    // Closing dropped the connection, so the request fails at the send and names the machine.
    EXPECT_EQ(GetKeyFromSM("2", "0001", kDiv1, nullptr, key), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"无法向加密机发送数据!"});
}

// A good answer shorter than the fields the step reads may still be on its
// way: the rest is awaited until the receive time-out. An error answer is
// judged as it came: a code it does not reach is shown as 0. Nothing beyond
// the received bytes is used.
TEST_F(SmLinkFailure, ShortAnswersFailWithoutReadingBeyondWhatArrived)
{
    // Cases with index 0999 get an error answer, shown with code 0x0 when cut short; the others
    // get a good answer cut short, which ends in the receive message.
    struct Case {
        const char* mode;
        int smType;
        const char* lengthCode;
        const char* keyIndex;
        const char* truncate;
        const char* message;
    } cases[] = {
        {"30", 1, "2", "0001", "truncate=28", "无法接受加密机数据!"},
        {"30", 1, "1", "0001", "truncate=25", "无法接受加密机数据!"},
        {"30", 1, "1", "0001", "truncate=1", "无法接受加密机数据!"},
        {"56", 2, "2", "0001", "truncate=11", "无法接受加密机数据!"},
        {"56", 2, "2", "0001", "truncate=3", "无法接受加密机数据!"},
        {"30", 1, "2", "0999", "truncate=5", "三零所加密机返回值错误！错误编号为：0x0"},
        {"56", 2, "2", "0999", "truncate=6", "五十六所加密机返回值错误！错误编号为：0x0"},
    };
    // One second bounds the wait in each good-answer case, and the IK file serves the model-56
    // cases.
    ScopedEnv timeout("SICARD_SM_RECEIVE_TIMEOUT", "1");
    WriteIni(IkSettings('1'));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.truncate);
        // Each case gets a fresh simulator, since each case carries its own fault.
        SmSimulator machine({"--mode", c.mode, "--fault", c.truncate});
        ASSERT_EQ(ConnectByParm(machine.Port(), c.smType, 2), 1);
        ForgetMessages();
        char key[40] = {};
        EXPECT_EQ(GetKeyFromSM(c.lengthCode, c.keyIndex, kDiv1, nullptr, key), 0);
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
        EXPECT_STREQ(key, "");
    }
}

TEST_F(SmLinkFailure, MalformedArgumentsAreRefusedBeforeAnythingIsSent)
{
    // One flaw per case: a length code that is not 1 or 2, an index that is not four hex digits, a
    // first factor of only 8 digits, or a second factor with non-hex characters.
    struct Case {
        const char* lengthCode;
        const char* keyIndex;
        const char* div1;
        const char* div2;
        const char* message;
    } cases[] = {
        {"3", "0001", kDiv1, nullptr, "密钥长度标志错误，应为1或2！"},
        {"", "0001", kDiv1, nullptr, "密钥长度标志错误，应为1或2！"},
        {"2", "01", kDiv1, nullptr, "密钥索引错误，应为4位十六进制数！"},
        {"2", "00G1", kDiv1, nullptr, "密钥索引错误，应为4位十六进制数！"},
        {"2", "0001", "11223344", nullptr, "分散因子错误，应为16位十六进制数！"},
        {"2", "0001", kDiv1, "XX22334455667788", "分散因子错误，应为16位十六进制数！"},
    };
    SmSimulator machine({"--mode", "30"});
    ASSERT_EQ(ConnectByParm(machine.Port(), 1, 2), 1);
    for (const Case& c : cases) {
        ForgetMessages();
        char key[40] = {};
        EXPECT_EQ(GetKeyFromSM(c.lengthCode, c.keyIndex, c.div1, c.div2, key), 0);
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.keyIndex << " " << c.div1;
    }
    // Across all six refusals, nothing reached the machine.
    EXPECT_TRUE(machine.Requests().empty());
}

TEST_F(SmLinkFailure, KeyRequestWithoutAModelIsRefused)
{
    // No connect has chosen a model, so both calls fail on the model check; SetKeyToSM fails
    // before asking for the A card.
    char key[40] = {};
    EXPECT_EQ(GetKeyFromSM("2", "0001", kDiv1, nullptr, key), 0);
    EXPECT_EQ(SetKeyToSM("1", "12345678"), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"加密机类型未设置，请重新设置加密机！",
                                                    "加密机类型未设置，请重新设置加密机！"}));
}

}  // namespace
