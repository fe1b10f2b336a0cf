// Whole purse transactions on a simulated Watchdata card and PSAM: the card
// issued through the library with its purse keys from sicard-smsim, a load
// with the process key from the machine, a purchase with MAC1 and MAC2 from
// the PSAM, and every TAC checked on OpenSSL against the card's TAC key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "OpenSslDes.h"
#include "SimulatedIssuance.h"
#include "SmSimulator.h"

namespace {

using Strings = std::vector<std::string>;
using OpenSslDes::Bytes;
using OpenSslDes::Concat;
using OpenSslDes::DesMac;
using OpenSslDes::FromHex;
using OpenSslDes::ToHex;

constexpr const char* kMasterKey = "11223344556677888877665544332211";
constexpr const char* kWatchdataKey = "515A5654524B4D57504C48786E644753";  // QZVTRKMWPLHxndGS
constexpr const char* kDivData = "0000000000000001";
constexpr const char* kTerminal = "112233445566";
constexpr const char* kLoadTime = "20261212101500";
constexpr const char* kPurchaseTime = "20261212113000";

// The TAC key of a card: the two halves of its DTK XORed.
Bytes TacKey(const std::string& dtkHex)
{
    const Bytes dtk = FromHex(dtkHex);
    Bytes key(8);
    for (int i = 0; i < 8; ++i)
        key[i] = dtk[i] ^ dtk[8 + i];
    return key;
}

class PurseSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.NewBlankCard("watchdata");
        // A PSAM with the scheme's keys: its DPK 01 is the key set's
        // purchase master key 0002.
        world.NewPsam(std::string("--terminal ") + kTerminal);
        world.Start();
        ASSERT_EQ(world.Get<decltype(&::ConnectToHostByParm)>("ConnectToHostByParm")(
                      "127.0.0.1", machine.Port(), 1, 2),
                  1);
        const auto getKey = world.Get<decltype(&::GetKeyFromSM)>("GetKeyFromSM");
        ASSERT_EQ(getKey("2", "0002", kDivData, nullptr, dpk), 1);
        ASSERT_EQ(getKey("2", "0003", kDivData, nullptr, dtk), 1);
        ASSERT_EQ(getKey("2", "000A", kDivData, nullptr, dlk), 1);

        ASSERT_EQ(world.InsertMKey(kWatchdataKey, kMasterKey), 1)
            << ::testing::PrintToString(world.Messages());
        ASSERT_EQ(world.CreateDF(2, nullptr, "DF01", "D15600000501", 0x0400), 1);
        ASSERT_EQ(world.CreateEF(nullptr, "0000", "KEY", "0008"), 1);
        ASSERT_EQ(world.LoadKey(16, "DTK", "01", 1, 0, dtk, 1, nullptr), 1);
        ASSERT_EQ(world.LoadKey(16, "DPK", "01", 1, 0, dpk, 1, nullptr), 1);
        ASSERT_EQ(world.LoadKey(16, "DLK", "01", 1, 0, dlk, 1, nullptr), 1);
        ASSERT_EQ(world.CreateED(), 1);
        ASSERT_EQ(world.CreateDF(12, nullptr, "DF01", "D15600000501", 0x0400), 1);
        ASSERT_EQ(world.Reset(), 1);
        ASSERT_EQ(world.Get<decltype(&::SelectPath)>("SelectPath")("DF01"), 1);
        ASSERT_TRUE(world.Messages().empty()) << ::testing::PrintToString(world.Messages());
    }

    int Load(const char* amount, char* tac)
    {
        return world.Get<decltype(&::AccountLoad)>("AccountLoad")(
            "01", "000A", amount, kLoadTime, kDivData, terminal, counter, balance, tac);
    }
    int Purchase(const char* amount, char* tacMac)
    {
        return world.Get<decltype(&::Consume)>("Consume")("01", amount, "0", "0", kPurchaseTime,
                                                          kDivData, terminal, counter, balance,
                                                          tacMac);
    }
    std::string Balance()
    {
        char value[9] = {};
        EXPECT_EQ(world.Get<decltype(&::GetBalance)>("GetBalance")("02", value), 1)
            << ::testing::PrintToString(world.Messages());
        return value;
    }
    SmSimulator machine{{"--mode", "30"}};
    SimulatedIssuance world;
    char dpk[40] = {};
    char dtk[40] = {};
    char dlk[40] = {};
    char terminal[13] = {};
    char counter[5] = {};
    char balance[9] = {};
};

TEST_F(PurseSimTest, ALoadThenAPurchaseMoveTheBalanceAndTheCounters)
{
    char tac[9] = {};
    ASSERT_EQ(Load("3E8", tac), 1) << ::testing::PrintToString(world.Messages());
    EXPECT_STREQ(terminal, kTerminal);
    EXPECT_STREQ(counter, "0000");
    EXPECT_STREQ(balance, "00000000");
    // TAC of the load: new balance, online counter, amount, 31, terminal, date and time.
    EXPECT_EQ(tac, ToHex(DesMac(
                       TacKey(dtk), Concat({FromHex("000003E8"), FromHex("0000"),
                                            FromHex("000003E8"), {0x31}, FromHex(kTerminal),
                                            FromHex(kLoadTime)}))));
    EXPECT_EQ(Balance(), "000003E8");

    char tacMac[17] = {};
    ASSERT_EQ(Purchase("64", tacMac), 1) << ::testing::PrintToString(world.Messages());
    EXPECT_STREQ(counter, "0000");
    EXPECT_STREQ(balance, "000003E8");
    EXPECT_EQ(Balance(), "00000384");
    // TAC of the purchase: the amounts, 32, terminal, the PSAM's serial
    // (its first MAC1: 00000001), date and time.
    EXPECT_EQ(std::string(tacMac, 8),
              ToHex(DesMac(
                  TacKey(dtk),
                  Concat({FromHex("000000640000000000000000"), {0x32}, FromHex(kTerminal),
                          FromHex("00000001"), FromHex(kPurchaseTime)}))));

    // The counters moved: the next load and purchase start from 0001.
    ASSERT_EQ(Load("1", tac), 1) << ::testing::PrintToString(world.Messages());
    EXPECT_STREQ(counter, "0001");
    EXPECT_STREQ(balance, "00000384");
    ASSERT_EQ(Purchase("1", tacMac), 1) << ::testing::PrintToString(world.Messages());
    EXPECT_STREQ(counter, "0001");
    EXPECT_STREQ(balance, "00000385");
    EXPECT_EQ(Balance(), "00000384");
    EXPECT_TRUE(world.Messages().empty()) << ::testing::PrintToString(world.Messages());
}

TEST_F(PurseSimTest, AShortBalanceChangesNothing)
{
    char tac[9] = {};
    ASSERT_EQ(Load("10", tac), 1) << ::testing::PrintToString(world.Messages());
    const nlohmann::json before = world.ImageWithoutTries();

    char tacMac[17] = "none";
    EXPECT_EQ(Purchase("11", tacMac), 0);
    EXPECT_EQ(world.Messages(), Strings{"医疗消费出错!错误编号为：0x9401"});
    EXPECT_STREQ(tacMac, "none");
    EXPECT_EQ(world.ImageWithoutTries(), before);
    world.ClearMessages();
    EXPECT_EQ(Balance(), "00000010");

    // The purse still serves a purchase it can pay, from the same counter.
    ASSERT_EQ(Purchase("10", tacMac), 1) << ::testing::PrintToString(world.Messages());
    EXPECT_STREQ(counter, "0000");
    EXPECT_EQ(Balance(), "00000000");
}

}  // namespace
