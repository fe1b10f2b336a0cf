// PIN verification, change, reload and unblock through the exported API,
// with the user card and the PSAM replaced by scripts: the bytes on the
// wire are pinned and the unblock MAC is checked against OpenSSL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CardholderWireTest.h"
#include "OpenSslDes.h"
#include "ScriptedHost.h"

using OpenSslDes::FromHex;
using OpenSslDes::ToHex;
using Strings = CardholderWireTest::Strings;

namespace {

constexpr const char* kChallenge = "1122334455667788";
constexpr const char* kDivData = "0102030405060708";
constexpr const char* kEncryptedBlock = "A1A2A3A4A5A6A7A8";

using PinWireTest = CardholderWireTest;

TEST_F(PinWireTest, VeriPinSendsVerifyAndReportsTheCardsRefusalOnce)
{
    host.Start(ScriptedHost::kWatchdataAtr, {"9000", "63C2"});
    EXPECT_EQ(calls.VeriPIN("01", "123456"), 1);
    EXPECT_EQ(calls.VeriPIN("01", "123456"), 0);
    EXPECT_EQ(host.Sent(), (Strings{"0020000103123456", "0020000103123456"}));
    EXPECT_EQ(host.Messages(), Strings{"pin认证出错!错误编号为：0x63c2"});
}

TEST_F(PinWireTest, ChangePinSendsOldAndNewPin)
{
    host.Start(ScriptedHost::kWatchdataAtr, {"9000", "6983"});
    EXPECT_EQ(calls.ChangePIN("1234", "567890"), 1);
    EXPECT_EQ(calls.ChangePIN("1234", "5678"), 0);
    EXPECT_EQ(host.Sent(), (Strings{"805E0100061234FF567890", "805E0100051234FF5678"}));
    EXPECT_EQ(host.Messages(), Strings{"更改卡密码失败!错误编号为：0x6983"});
}

TEST_F(PinWireTest, MalformedPinsAreRefusedBeforeAnythingIsSent)
{
    host.Start(ScriptedHost::kWatchdataAtr, {});
    EXPECT_EQ(calls.VeriPIN("01", "12345"), 0);          // odd
    EXPECT_EQ(calls.VeriPIN("01", "12345678901234"), 0); // over 12 digits
    EXPECT_EQ(calls.VeriPIN("1", "1234"), 0);            // identifier not a byte
    EXPECT_EQ(calls.ChangePIN("12G4", "5678"), 0);       // not hex
    EXPECT_EQ(calls.ChangePIN("1234", nullptr), 0);
    EXPECT_EQ(calls.ReloadPIN("12345", kDivData), 0);
    EXPECT_EQ(calls.ReloadPIN("12345678901234", kDivData), 0);
    EXPECT_EQ(calls.ReloadPIN("123456", "01020304"), 0);  // diversification data short
    EXPECT_TRUE(host.Sent().empty());
    EXPECT_TRUE(host.SentToPsam().empty());
    EXPECT_EQ(host.Messages().size(), 8u);
}

TEST_F(PinWireTest, MemoryCardCodesGoThroughTheReaderWhateverThePinId)
{
    host.Start(ScriptedHost::kMemoryAtr, {kMemoryRequest, "9000", "9000", "9000", "63C1"});
    EXPECT_EQ(calls.VeriPIN("zz", "A1B2"), 1);
    EXPECT_EQ(calls.ChangePIN("A1B2", "C3D4"), 0);
    // Each is preceded by the reader's warm reset of the memory card.
    EXPECT_EQ(host.Sent(), (Strings{kMemoryRequestApdu, "2012010100", "0020000002A1B2",
                                    "2012010100", "002400000502A1B2C3D4"}));
    EXPECT_EQ(host.Messages(), Strings{"更改卡密码失败!错误编号为：0x63c1"});
    EXPECT_EQ(calls.VeriPIN("00", "123456"), 0);  // a memory card's code has 4 digits
    EXPECT_EQ(host.Sent().size(), 5u);
}

// The memory-card flag outlives ClosePort; the memory paths still need a reader.
TEST_F(PinWireTest, MemoryCardPathsAfterThePortWasClosed)
{
    host.Start(ScriptedHost::kMemoryAtr, {kMemoryRequest});
    ASSERT_EQ(host.Get<int (*)()>("ClosePort")(), 1);
    std::uint8_t data[16] = {};
    EXPECT_EQ(calls.VeriPIN("00", "1234"), 0);
    EXPECT_EQ(calls.ChangePIN("1234", "5678"), 0);
    EXPECT_EQ(calls.ReadEF(0, "0", "4", data), 0);
    EXPECT_EQ(host.Messages(), Strings(3, "读卡器未初始化，请执行打开端口操作!"));
    EXPECT_EQ(host.Sent(), Strings{kMemoryRequestApdu});
}

struct PinBlockCase {
    const char* pin;
    const char* block;
};

class ReloadPinBlockTest : public PinWireTest,
                           public ::testing::WithParamInterface<PinBlockCase> {};

// The PSAM encrypts the PIN block and MACs the reload command, each after
// the same key set-up with the same challenge; the card gets the
// encrypted block and the first 4 bytes of the PSAM's MAC.
TEST_P(ReloadPinBlockTest, PsamEncryptsTheBlockAndMacsTheReload)
{
    StartWithPsam({std::string("9000 ") + kChallenge, "9000"},
                  {"9000", "9000", std::string("9000 ") + kEncryptedBlock, "9000",
                   "9000 B1B2B3B4B5B6B7B8"});
    EXPECT_EQ(calls.ReloadPIN(GetParam().pin, kDivData), 1);

    const std::string setUp = std::string("BFDE280910") + kDivData + kChallenge;
    EXPECT_EQ(PsamCommands(),
              (Strings{"00A4000002DF01", setUp, std::string("80FA000008") + GetParam().block,
                       setUp,
                       std::string("80FA050018") + "0000000000000000" + "842400010C" +
                           kEncryptedBlock + "800000"}));
    EXPECT_EQ(host.Sent(), (Strings{"0084000008", std::string("842400010C") + kEncryptedBlock +
                                                      "B1B2B3B4"}));
    EXPECT_TRUE(host.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(PinLengths, ReloadPinBlockTest,
                         ::testing::Values(PinBlockCase{"1234", "0212348000000000"},
                                           PinBlockCase{"123456", "0312345680000000"},
                                           PinBlockCase{"123456789012", "0612345678901280"}),
                         [](const auto& info) {
                             return std::to_string(std::string(info.param.pin).size()) +
                                    "DigitPin";
                         });

struct ReloadFailure {
    const char* name;
    Strings psam;
    Strings user;
    std::string message;
    std::size_t userCommands;
};

class ReloadPinFailureTest : public PinWireTest,
                             public ::testing::WithParamInterface<ReloadFailure> {};

// Whichever APDU is refused, one message names the step, and the user
// card is selected again: the next command reaches it.
TEST_P(ReloadPinFailureTest, OneMessageAndBackOnTheUserCard)
{
    const ReloadFailure& failure = GetParam();
    Strings user = failure.user;
    user.push_back("9000 0102");  // the READ BINARY that follows
    StartWithPsam(user, failure.psam);
    EXPECT_EQ(calls.ReloadPIN("123456", kDivData), 0);
    EXPECT_EQ(host.Messages(), Strings{failure.message});
    EXPECT_EQ(host.Sent().size(), failure.userCommands);

    std::uint8_t data[256] = {};
    EXPECT_EQ(calls.ReadEF(1, "0000", "02", data), 1);
    EXPECT_EQ(host.Sent().back(), "00B0000002");
}

const std::string kChallengeAnswer = std::string("9000 ") + kChallenge;

INSTANTIATE_TEST_SUITE_P(
    Steps, ReloadPinFailureTest,
    ::testing::Values(
        ReloadFailure{"Challenge", {}, {"6985"}, "卡片内部产生随机数出错!错误编号为：0x6985", 1},
        ReloadFailure{"SetUp", {"9000", "6A88"}, {kChallengeAnswer},
                      "PSAM卡分散数据出错!错误编号为：0x6a88", 1},
        ReloadFailure{"Encryption", {"9000", "9000", "6985"}, {kChallengeAnswer},
                      "PSAM卡分散数据出错!错误编号为：0x6985", 1},
        ReloadFailure{"MacSetUp", {"9000", "9000", "9000 A1A2A3A4A5A6A7A8", "6A88"},
                      {kChallengeAnswer}, "PSAM卡算mac出错!错误编号为：0x6a88", 1},
        ReloadFailure{"Mac", {"9000", "9000", "9000 A1A2A3A4A5A6A7A8", "9000", "6985"},
                      {kChallengeAnswer}, "PSAM卡算mac出错!错误编号为：0x6985", 1},
        ReloadFailure{"Card",
                      {"9000", "9000", "9000 A1A2A3A4A5A6A7A8", "9000", "9000 0102030405060708"},
                      {kChallengeAnswer, "6988"}, "重设卡密码失败!错误编号为：0x6988", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PinWireTest, ReloadPinRefusesAMemoryCard)
{
    host.Start(ScriptedHost::kMemoryAtr, {kMemoryRequest});
    EXPECT_EQ(calls.ReloadPIN("123456", kDivData), 0);
    EXPECT_EQ(host.Messages(), Strings{"Memory卡无法执行该操作！"});
    EXPECT_EQ(host.Sent(), Strings{kMemoryRequestApdu});
}

// The unblock resets the card itself, so it works right after the port is
// opened; its MAC covers 84 24 00 00 04 (P2 00, unlike the reload's 01)
// under the library's constant encrypted under the challenge.
TEST_F(PinWireTest, UnblockResetsTheCardAndMacsTheCommandUnderTheChallenge)
{
    host.Open(ScriptedHost::kWatchdataAtr, {std::string("9000 ") + kChallenge, "9000"});
    EXPECT_EQ(calls.INUnblock(12345), 1);

    const OpenSslDes::Bytes key =
        OpenSslDes::Des(FromHex(kChallenge), FromHex("3A7D5E19C2B84F60"));
    const std::string mac = ToHex(OpenSslDes::DesMac(key, FromHex("8424000004")));
    EXPECT_EQ(host.Sent(), (Strings{"0084000008", "8424000004" + mac}));
    EXPECT_TRUE(host.Messages().empty());
}

TEST_F(PinWireTest, UnblockFailuresShowOneMessage)
{
    host.Open(ScriptedHost::kMemoryAtr, {kMemoryRequest});
    EXPECT_EQ(calls.INUnblock(0), 0);
    EXPECT_EQ(host.Messages(), Strings{"Memory卡无法执行该操作！"});
    EXPECT_EQ(host.Sent(), Strings{kMemoryRequestApdu});
}

TEST_F(PinWireTest, UnblockRefusedByTheCard)
{
    host.Open(ScriptedHost::kWatchdataAtr, {std::string("9000 ") + kChallenge, "6983"});
    EXPECT_EQ(calls.INUnblock(0), 0);
    EXPECT_EQ(host.Messages(), Strings{"密码解锁出错!错误编号为：0x6983"});
}

}  // namespace
