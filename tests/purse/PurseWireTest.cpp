// The purse operations on the wire: the commands the card and the PSAM
// receive, the output buffers, one message per failure, and the user-card
// slot selected again on every path, checked by the next card command.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "OpenSslDes.h"
#include "Oracle.h"
#include "PurseHost.h"
#include "SmSimulator.h"

namespace {

using Strings = std::vector<std::string>;
using OpenSslDes::Bytes;
using OpenSslDes::DesMac;
using OpenSslDes::FromHex;
using OpenSslDes::ToHex;

constexpr const char* kDivData = "0000000000000001";
constexpr const char* kDateTime = "20261212150000";
constexpr const char* kTerminal = "112233445566";
// The PSAM's terminal-number read, which PurseHost::kTerminalAnswers answers; every load and
// purchase PSAM log in this file opens with these two commands.
constexpr const char* kReadTerminal[] = {"00A40000020016", "00B0000006"};
// The command GetBalance sends for purse id "02", as the Read balance case records;
// ExpectUserSlotSelected looks for it as the last user-card command.
constexpr const char* kBalanceCommand = "805C000204";

// Takes first by value so callers can pass a braced list of const char*, as in
// Concat({kReadTerminal[0], kReadTerminal[1]}, ...), and get a fresh Strings back.
Strings Concat(Strings first, const Strings& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Calls GetBalance after an operation: the command must reach the user card,
// so the operation left the user-card slot selected.
void ExpectUserSlotSelected(PurseHost& host)
{
    // The PSAM log is captured first so the comparison after the read proves the balance command
    // went to the user card and nothing reached the PSAM.
    const Strings psamBefore = host.PsamSent();
    char balance[9] = {};
    // Only where the command goes matters here, so the result and the buffer are not checked.
    host.GetBalance("02", balance);
    // ASSERT rather than EXPECT, because back() on an empty log would be undefined.
    ASSERT_FALSE(host.UserSent().empty());
    EXPECT_EQ(host.UserSent().back(), kBalanceCommand);
    EXPECT_EQ(host.PsamSent(), psamBefore);
}

// ---- Balance ---------------------------------------------------------------

struct BalanceCase {
    const char* name;
    const char* purseId;
    const char* answer;
    int result;
    const char* message;  // empty: none
    const char* balance;  // what the buffer holds afterwards
    // Whether the balance command reaches the card: false for a purse id other than "02" or a null
    // one, which fail before anything is sent.
    bool sent;
};

class BalanceTest : public ::testing::TestWithParam<BalanceCase> {};

TEST_P(BalanceTest, ReadsTheBalanceOrShowsOneMessage)
{
    const BalanceCase& c = GetParam();
    PurseHost host;
    // One user-card answer is enough, and the PSAM gets none, because a balance read never talks
    // to it.
    host.Start({c.answer}, {});
    // The buffer starts as "untouched", so failure cases prove that GetBalance leaves it alone.
    char balance[16] = "untouched";
    EXPECT_EQ(host.GetBalance(c.purseId, balance), c.result);
    EXPECT_STREQ(balance, c.balance);
    if (c.message[0] == '\0')
        EXPECT_TRUE(host.Messages().empty()) << ::testing::PrintToString(host.Messages());
    else
        EXPECT_EQ(host.Messages(), Strings{c.message});
    EXPECT_EQ(host.UserSent(), c.sent ? Strings{kBalanceCommand} : Strings{});
}

// Read answers 9000 with four data bytes and expects them as 8 hex digits. ShortAnswer gives only
// three bytes and gets the length message with the buffer kept. The purse-id cases fail before
// sending, so the log stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, BalanceTest,
    ::testing::Values(
        BalanceCase{"Read", "02", "9000 000186A0", 1, "", "000186A0", true},
        BalanceCase{"Refused", "02", "6A82", 0, "读取余额出错!错误编号为：0x6a82", "untouched",
                    true},
        BalanceCase{"ShortAnswer", "02", "9000 000186", 0, "卡片返回的余额长度不对！",
                    "untouched", true},
        BalanceCase{"BadPurseId", "03", "9000 000186A0", 0, "没有取得读取余额函数命令串！",
                    "untouched", false},
        BalanceCase{"NoPurseId", nullptr, "9000 000186A0", 0, "没有取得读取余额函数命令串！",
                    "untouched", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Load ------------------------------------------------------------------

// A card that answers INITIALIZE FOR LOAD with balance 00000100, online
// counter 0005 and random A1B2C3D4, and the process key the security module
// derives for it: the load key 000A diversified for the card, then the
// random, the counter and 80 00 under it.
class LoadTest : public ::testing::Test {
protected:
    // Each LoadTest gets its own SmSimulator, and processKey is computed once here for the card
    // that InitAnswer describes.
    LoadTest() : machine({"--mode", "30"})
    {
        const Bytes dlk = OpenSslDes::Diversify(oracle::MasterKey("000A"), FromHex(kDivData));
        // These 8 bytes repeat InitAnswer's random A1B2C3D4 and counter 0005 and then 80 00.
        // Changing the random or the counter in InitAnswer means changing it here too, or GoodMac1
        // and ExpectedCredit stop matching.
        processKey = OpenSslDes::TripleDes(dlk, FromHex("A1B2C3D400058000"));
    }

    // The answer to INITIALIZE FOR LOAD carrying `mac1`.
    static std::string InitAnswer(const Bytes& mac1)
    {
        // The spaces only group the fields. PurseHost::Start drops them, so the card data is
        // 00000100 0005 0100 A1B2C3D4 followed by the MAC1 hex.
        return "9000 00000100 0005 0100 A1B2C3D4 " + ToHex(mac1);
    }
    Bytes GoodMac1() const
    {
        // MAC1 covers the old balance 00000100, the amount 000003E8 (the default "3E8" widened to
        // 8 hex digits), the byte 31 and the terminal 112233445566.
        return DesMac(processKey, FromHex("00000100000003E831112233445566"));
    }
    std::string ExpectedCredit() const
    {
        // MAC2 covers the amount, 31, the terminal and kDateTime under the same process key. The
        // expected CREDIT is its fixed head, then the date and time, then MAC2.
        const Bytes mac2 = DesMac(
            processKey, FromHex(std::string("000003E831112233445566") + kDateTime));
        return std::string("805200000B") + kDateTime + ToHex(mac2);
    }
    void Connect() { ASSERT_EQ(host.ConnectToHostByParm("127.0.0.1", machine.Port(), 1, 2), 1); }
    int Load(const char* amount = "3E8")
    {
        return host.AccountLoad("01", "000A", amount, kDateTime, kDivData, terminal, counter,
                                balance, tac);
    }

    SmSimulator machine;
    PurseHost host;
    Bytes processKey;
    char terminal[13] = {};
    char counter[5] = {};
    char balance[9] = {};
    // The "none" preset shows whether a failing load wrote to the TAC buffer.
    char tac[9] = "none";
};

TEST_F(LoadTest, ChecksMac1AndCreditsWithMac2UnderTheProcessKey)
{
    // The third user answer serves the balance read inside ExpectUserSlotSelected, after
    // INITIALIZE and CREDIT (TAC 0A0B0C0D).
    host.Start({InitAnswer(GoodMac1()), "9000 0A0B0C0D", "9000 000004E8"}, PurseHost::kTerminalAnswers);
    Connect();
    const int result = Load();
    ASSERT_EQ(result, 1) << ::testing::PrintToString(host.Messages());
    EXPECT_TRUE(host.Messages().empty()) << ::testing::PrintToString(host.Messages());
    EXPECT_STREQ(terminal, kTerminal);
    // Counter and balance come from the INITIALIZE answer, not from the post-credit 000004E8, so
    // they show the state before the load.
    EXPECT_STREQ(counter, "0005");
    EXPECT_STREQ(balance, "00000100");
    EXPECT_STREQ(tac, "0A0B0C0D");
    // In a load the PSAM only gives the terminal number, because the MACs use the process key from
    // the security module.
    EXPECT_EQ(host.PsamSent(), (Strings{kReadTerminal[0], kReadTerminal[1]}));
    EXPECT_EQ(host.UserSent(),
              (Strings{std::string("805000020B01000003E8") + kTerminal, ExpectedCredit()}));
    // The process key was asked for with the card's random, counter and 80 00.
    const auto requests = machine.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // A single 31-byte request whose last 8 bytes, from offset 23, must be the process data that
    // processKey was built from.
    ASSERT_EQ(requests[0].size(), 31u);
    EXPECT_EQ(ToHex(Bytes(requests[0].begin() + 23, requests[0].end())),
              "A1B2C3D400058000");
    ExpectUserSlotSelected(host);
}

TEST_F(LoadTest, AnEmptyAmountLoadsZero)
{
    // With an empty amount the MAC1 the card returns must cover 00000000, or the load would stop
    // at the MAC1 check.
    const Bytes zeroMac1 =
        DesMac(processKey, FromHex("000001000000000031112233445566"));
    host.Start({InitAnswer(zeroMac1), "9000 0A0B0C0D"}, PurseHost::kTerminalAnswers);
    Connect();
    const int result = Load("");
    ASSERT_EQ(result, 1) << ::testing::PrintToString(host.Messages());
    ASSERT_FALSE(host.UserSent().empty());
    // "" is taken as amount zero, while the NoAmount refusal shows that a null amount is rejected.
    EXPECT_EQ(host.UserSent()[0], std::string("805000020B0100000000") + kTerminal);
}

// A wrong MAC1 stops the load before CREDIT: nothing can be credited.
TEST_F(LoadTest, AWrongMac1SendsNoCredit)
{
    Bytes mac1 = GoodMac1();
    // Flipping one bit keeps MAC1 the right length, so the failure comes from the MAC1 check and
    // not from the length check.
    mac1[0] ^= 0x01;
    host.Start({InitAnswer(mac1), "9000 0A0B0C0D"}, PurseHost::kTerminalAnswers);
    Connect();
    const int result = Load();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(host.Messages(), Strings{"医疗消费初始化MAC1出错!"});
    EXPECT_EQ(host.UserSent(), Strings{std::string("805000020B01000003E8") + kTerminal});
    // Counter and balance are already filled from the INITIALIZE answer even though the load
    // fails, while the TAC buffer stays "none".
    EXPECT_STREQ(counter, "0005");
    EXPECT_STREQ(balance, "00000100");
    EXPECT_STREQ(tac, "none");
    ExpectUserSlotSelected(host);
}

// A marker, matched with strcmp, for the one initAnswer that cannot be a constant because it holds
// a MAC1 computed at run time.
constexpr const char* kGoodInit = "good";  // the card's right answer to INITIALIZE

struct LoadFailure {
    const char* name;
    const char* initAnswer;  // the card's answer to INITIALIZE FOR LOAD, or kGoodInit
    const char* creditAnswer;
    bool connected;
    const char* message;
    // Counted before ExpectUserSlotSelected runs, so the later balance command is not included.
    std::size_t userCommands;  // INITIALIZE, CREDIT
    std::size_t smRequests;
    const char* tac;  // what the TAC buffer holds afterwards
};

// Deriving from LoadTest gives every case a fresh simulator, host, process key and output buffers.
class LoadFailureTest : public LoadTest, public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(LoadFailureTest, ShowsOneMessageAndStops)
{
    const LoadFailure& c = GetParam();
    const std::string init =
        std::strcmp(c.initAnswer, kGoodInit) == 0 ? InitAnswer(GoodMac1()) : c.initAnswer;
    host.Start({init, c.creditAnswer}, PurseHost::kTerminalAnswers);
    if (c.connected)
        Connect();
    const int result = Load();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(host.Messages(), Strings{c.message});
    EXPECT_EQ(host.UserSent().size(), c.userCommands);
    EXPECT_EQ(machine.Requests().size(), c.smRequests);
    EXPECT_STREQ(tac, c.tac);
    ExpectUserSlotSelected(host);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadFailureTest,
    ::testing::Values(
        LoadFailure{"InitRefused", "9403", "9000", true, "医疗消费初始化出错!错误编号为：0x9403",
                    1, 0, "none"},
        LoadFailure{"InitShort", "9000 00000100 0005 0100 A1B2C3D4 112233", "9000", true,
                    "卡片返回的圈存初始化数据长度不对！", 1, 0, "none"},
        LoadFailure{"CreditRefused", kGoodInit, "9302", true, "医疗圈存出错!错误编号为：0x9302",
                    2, 1, "none"},
        // The card has credited: the caller gets what it gave of the TAC.
        LoadFailure{"CreditAnswerShort", kGoodInit, "9000 0A0B", true,
                    "卡片已完成圈存，但返回的交易验证码不完整！", 2, 1, "0A0B"},
        LoadFailure{"CreditAnswerEmpty", kGoodInit, "9000", true,
                    "卡片已完成圈存，但返回的交易验证码不完整！", 2, 1, ""},
        // The link reports its own failure; no MAC1 message follows it.
        LoadFailure{"NoSecurityModule", kGoodInit, "9000 0A0B0C0D", false,
                    "加密机类型未设置，请重新设置加密机！", 1, 0, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Purchase --------------------------------------------------------------

// INITIALIZE FOR PURCHASE: balance 00001000, overdraft limit, key version,
// algorithm, reserved bytes, offline counter 0007, reserved, random 55667788.
constexpr const char* kPurchaseInit = "9000 00001000 000000 01 00 0000000000 0007 0000 55667788";
constexpr const char* kPsamMac1 = "9000 0000002A 11223344";  // serial, MAC1
constexpr const char* kDebitAnswer = "9000 AABBCCDD 99887766";  // TAC, MAC2

// The amounts follow Purchase's arguments: "64" gives 00000064, "" gives 00000000 and "f" gives
// 0000000F. 13 is the data length: 1 key-index byte, 12 amount bytes and 6 terminal bytes make 19.
const std::string kInitPurchaseCommand =
    std::string("80500102130100000064000000000000000F") + kTerminal;
// The card's random and offline counter from kPurchaseInit, the three amounts, 32, the date and
// time, 01 00 and the diversification data. That is 4+2+12+1+7+1+1+8 = 36 bytes, hence the 24.
const std::string kMac1Command = std::string("8070010024") + "55667788" + "0007" + "00000064" +
                                 "00000000" + "0000000F" + "32" + kDateTime + "01" + "00" +
                                 kDivData;
// The PSAM's serial 0000002A, the date and time, and MAC1 11223344 from kPsamMac1: 4+7+4 = 15
// bytes, hence 0F.
const std::string kDebitCommand = std::string("805401000F0000002A") + kDateTime + "11223344";
// It sends the card's MAC2 from kDebitAnswer to the PSAM for checking.
constexpr const char* kMac2Command = "807200000499887766";

class PurchaseTest : public ::testing::Test {
protected:
    int Purchase()
    {
        return host.Consume("01", "64", "", "f", kDateTime, kDivData, terminal, counter, balance,
                            tacMac);
    }

    PurseHost host;
    char terminal[13] = {};
    char counter[5] = {};
    char balance[9] = {};
    char tacMac[17] = "none";
};

TEST_F(PurchaseTest, ThePsamMakesMac1AndChecksMac2)
{
    // User answers cover INITIALIZE, DEBIT and the later balance read. After the terminal read,
    // the PSAM answers SELECT DF01, the MAC1 command and the MAC2 check in that order.
    host.Start({kPurchaseInit, kDebitAnswer, "9000 00000F9C"},
               Concat(PurseHost::kTerminalAnswers, {"9000", kPsamMac1, "9000"}));
    const int result = Purchase();
    ASSERT_EQ(result, 1) << ::testing::PrintToString(host.Messages());
    EXPECT_TRUE(host.Messages().empty()) << ::testing::PrintToString(host.Messages());
    EXPECT_STREQ(terminal, kTerminal);
    EXPECT_STREQ(counter, "0007");
    EXPECT_STREQ(balance, "00001000");
    // The TAC and MAC2 from the DEBIT answer, joined into 16 hex digits.
    EXPECT_STREQ(tacMac, "AABBCCDD99887766");
    EXPECT_EQ(host.UserSent(), (Strings{kInitPurchaseCommand, kDebitCommand}));
    EXPECT_EQ(host.PsamSent(), (Strings{kReadTerminal[0], kReadTerminal[1], "00A4000002DF01",
                                        kMac1Command, kMac2Command}));
    ExpectUserSlotSelected(host);
}

struct PurchaseFailure {
    const char* name;
    Strings userAnswers;
    Strings psamAnswers;  // after the terminal number
    const char* message;
    Strings userSent;
    Strings psamSent;  // after the terminal number
    const char* tacMac;
};

class PurchaseFailureTest : public PurchaseTest,
                            public ::testing::WithParamInterface<PurchaseFailure> {};

TEST_P(PurchaseFailureTest, ShowsOneMessageAndReselectsTheUserCard)
{
    const PurchaseFailure& c = GetParam();
    // Both logs are rebuilt with the terminal-number exchange in front, so each case lists only
    // what follows it.
    host.Start(c.userAnswers, Concat(PurseHost::kTerminalAnswers, c.psamAnswers));
    const int result = Purchase();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(host.Messages(), Strings{c.message});
    EXPECT_EQ(host.UserSent(), c.userSent);
    EXPECT_EQ(host.PsamSent(), Concat({kReadTerminal[0], kReadTerminal[1]}, c.psamSent));
    EXPECT_STREQ(tacMac, c.tacMac);
    ExpectUserSlotSelected(host);
}

// Each case stops one step further on. An init refusal or short init reaches no PSAM command. A
// MAC1 fault stops before DEBIT. Once DEBIT succeeds, tacMac holds what the card gave, even when
// its MAC2 is short or the PSAM rejects it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PurchaseFailureTest,
    ::testing::Values(
        PurchaseFailure{"InitRefused", {"9403"}, {}, "医疗消费初始化出错!错误编号为：0x9403",
                        {kInitPurchaseCommand}, {}, "none"},
        PurchaseFailure{"InitShort",
                        {"9000 00001000 000000 01 00 0000000000 0007 0000 556677"},
                        {},
                        "卡片返回的消费初始化数据长度不对！",
                        {kInitPurchaseCommand},
                        {},
                        "none"},
        PurchaseFailure{"PsamRefusesMac1",
                        {kPurchaseInit},
                        {"9000", "6985"},
                        "医疗消费计算MAC1出错!错误编号为：0x6985",
                        {kInitPurchaseCommand},
                        {"00A4000002DF01", kMac1Command},
                        "none"},
        PurchaseFailure{"PsamMac1Short",
                        {kPurchaseInit},
                        {"9000", "9000 0000002A1122"},
                        "PSAM返回的MAC1数据长度不对！",
                        {kInitPurchaseCommand},
                        {"00A4000002DF01", kMac1Command},
                        "none"},
        PurchaseFailure{"CardRefusesDebit",
                        {kPurchaseInit, "9401"},
                        {"9000", kPsamMac1},
                        "医疗消费出错!错误编号为：0x9401",
                        {kInitPurchaseCommand, kDebitCommand},
                        {"00A4000002DF01", kMac1Command},
                        "none"},
        // The card has been debited but gave no MAC2 to check: the buffers
        // hold what it gave.
        PurchaseFailure{"DebitAnswerShort",
                        {kPurchaseInit, "9000 AABBCCDD9988"},
                        {"9000", kPsamMac1},
                        "卡片已完成扣款，但返回的交易验证码或MAC2不完整！",
                        {kInitPurchaseCommand, kDebitCommand},
                        {"00A4000002DF01", kMac1Command},
                        "AABBCCDD9988"},
        // The card has been debited: the buffers hold the transaction.
        PurchaseFailure{"PsamRejectsMac2",
                        {kPurchaseInit, kDebitAnswer},
                        {"9000", kPsamMac1, "9302"},
                        "医疗消费校验MAC2出错!错误编号为：0x9302",
                        {kInitPurchaseCommand, kDebitCommand},
                        {"00A4000002DF01", kMac1Command, kMac2Command},
                        "AABBCCDD99887766"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Malformed texts -------------------------------------------------------

struct Refusal {
    const char* name;
    std::function<int(PurseHost&)> call;
    const char* message;
};

// Shared outputs for the refusal cases: terminal, counter, balance and TAC or TAC+MAC. They are
// zeroed before each call so any write shows.
char gOut[4][32];

// tac defaults to gOut[3]; NoTacBuffer passes nullptr to reach the null-buffer check.
int LoadWith(PurseHost& host, const char* cardKeyIndex, const char* smKeyIndex,
             const char* amount, const char* dateTime, const char* divData, char* tac = gOut[3])
{
    return host.AccountLoad(cardKeyIndex, smKeyIndex, amount, dateTime, divData, gOut[0],
                            gOut[1], gOut[2], tac);
}

int PurchaseWith(PurseHost& host, const char* cardKeyIndex, const char* amount1,
                 const char* amount2, const char* amount3, const char* dateTime,
                 const char* divData)
{
    return host.Consume(cardKeyIndex, amount1, amount2, amount3, dateTime, divData, gOut[0],
                        gOut[1], gOut[2], gOut[3]);
}

constexpr const char* kBadCardKey = "卡片密钥索引必须为2位十六进制数！";
constexpr const char* kBadAmount = "金额必须为不超过8位的十六进制数！";
constexpr const char* kBadDate = "交易日期时间必须为14位数字(YYYYMMDDhhmmss)！";
constexpr const char* kBadDiv = "分散数据必须为16位十六进制数！";

class RefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusalTest, NothingIsSentToTheCardOrThePsam)
{
    const Refusal& c = GetParam();
    PurseHost host;
    // The PSAM has answers ready, so an empty PSAM log shows the refusal came before any command,
    // not from a missing answer.
    host.Start({}, PurseHost::kTerminalAnswers);
    std::memset(gOut, 0, sizeof gOut);
    EXPECT_EQ(c.call(host), 0);
    EXPECT_EQ(host.Messages(), Strings{c.message});
    EXPECT_TRUE(host.UserSent().empty()) << ::testing::PrintToString(host.UserSent());
    EXPECT_TRUE(host.PsamSent().empty()) << ::testing::PrintToString(host.PsamSent());
    // Only the first byte is checked; a refused call must not start any output.
    for (const auto& out : gOut)
        EXPECT_EQ(out[0], '\0');
}

// Load inputs are checked before anything is sent: a 2-hex-digit card key index, a 4-hex-digit
// security-module key index, an amount of at most 8 hex digits (nine is refused, and so is "3G8"),
// exactly 14 date-time digits with a valid month, 16 hex digits of diversification data, and a TAC
// buffer.
INSTANTIATE_TEST_SUITE_P(
    Load, RefusalTest,
    ::testing::Values(
        Refusal{"ShortCardKeyIndex",
                [](PurseHost& h) { return LoadWith(h, "1", "000A", "3E8", kDateTime, kDivData); },
                kBadCardKey},
        Refusal{"ShortSmKeyIndex",
                [](PurseHost& h) { return LoadWith(h, "01", "00A", "3E8", kDateTime, kDivData); },
                "加密机密钥索引必须为4位十六进制数！"},
        Refusal{"NineDigitAmount",
                [](PurseHost& h) {
                    return LoadWith(h, "01", "000A", "123456789", kDateTime, kDivData);
                },
                kBadAmount},
        Refusal{"AmountNotHex",
                [](PurseHost& h) { return LoadWith(h, "01", "000A", "3G8", kDateTime, kDivData); },
                kBadAmount},
        Refusal{"NoAmount",
                [](PurseHost& h) { return LoadWith(h, "01", "000A", nullptr, kDateTime, kDivData); },
                kBadAmount},
        Refusal{"ShortDateTime",
                [](PurseHost& h) {
                    return LoadWith(h, "01", "000A", "3E8", "2026121215000", kDivData);
                },
                kBadDate},
        Refusal{"LongDateTime",
                [](PurseHost& h) {
                    return LoadWith(h, "01", "000A", "3E8", "202612121500000", kDivData);
                },
                kBadDate},
        Refusal{"Month13",
                [](PurseHost& h) {
                    return LoadWith(h, "01", "000A", "3E8", "20261312150000", kDivData);
                },
                kBadDate},
        Refusal{"HexInDateTime",
                [](PurseHost& h) {
                    return LoadWith(h, "01", "000A", "3E8", "2026121215000A", kDivData);
                },
                kBadDate},
        Refusal{"ShortDivData",
                [](PurseHost& h) {
                    return LoadWith(h, "01", "000A", "3E8", kDateTime, "000000000000001");
                },
                kBadDiv},
        Refusal{"NoTacBuffer",
                [](PurseHost& h) {
                    return LoadWith(h, "01", "000A", "3E8", kDateTime, kDivData, nullptr);
                },
                "输出缓冲区不能为空！"}),
    [](const auto& info) { return std::string(info.param.name); });

// In a purchase every one of the three amounts is checked, not just the first, and hour 24 is
// refused like month 13.
INSTANTIATE_TEST_SUITE_P(
    Purchase, RefusalTest,
    ::testing::Values(
        Refusal{"LongCardKeyIndex",
                [](PurseHost& h) {
                    return PurchaseWith(h, "011", "64", "0", "0", kDateTime, kDivData);
                },
                kBadCardKey},
        Refusal{"SecondAmountTooLong",
                [](PurseHost& h) {
                    return PurchaseWith(h, "01", "64", "100000000", "0", kDateTime, kDivData);
                },
                kBadAmount},
        Refusal{"ThirdAmountNotHex",
                [](PurseHost& h) {
                    return PurchaseWith(h, "01", "64", "0", "-1", kDateTime, kDivData);
                },
                kBadAmount},
        Refusal{"Hour24",
                [](PurseHost& h) {
                    return PurchaseWith(h, "01", "64", "0", "0", "20261212240000", kDivData);
                },
                kBadDate},
        Refusal{"LongDivData",
                [](PurseHost& h) {
                    return PurchaseWith(h, "01", "64", "0", "0", kDateTime, "00000000000000010");
                },
                kBadDiv}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
