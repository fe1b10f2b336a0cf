// Whole purse transactions on a simulated Watchdata card and PSAM: the card
// issued through the library with its purse keys from sicard-smsim, a load
// with the process key from the machine, a purchase with MAC1 and MAC2 from
// the PSAM, and every TAC checked on OpenSSL against the card's TAC key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "PurseOracle.h"
#include "SimulatedIssuance.h"
#include "SmSimulator.h"

namespace {

using Strings = std::vector<std::string>;
using purse_oracle::Bytes;
using oracle::FromHex;
using oracle::ToHex;

constexpr const char* kMasterKey = "11223344556677888877665544332211";
constexpr const char* kWatchdataKey = "515A5654524B4D57504C48786E644753";  // QZVTRKMWPLHxndGS
constexpr const char* kDivData = "0000000000000001";
constexpr const char* kTerminal = "112233445566";
constexpr const char* kLoadTime = "20261212101500";
constexpr const char* kPurchaseTime = "20261212113000";
constexpr const char* kNoPurse =
    "waits for the purse commands of the simulated card and PSAM, and for PSAM_ReadFile";

std::string Tool() { return std::string(SICARD_BIN_DIR) + "/sicard-sim"; }

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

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
        MakePsam();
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

    // A PSAM with terminal number 112233445566 whose application holds the
    // key set's purchase master key 0002 as its DPK of version 01.
    void MakePsam()
    {
        const char* ports = std::getenv("SICARD_SIM_DIR");
        ASSERT_NE(ports, nullptr);
        const std::string file = std::string(ports) + "/COM1/psam.json";
        ASSERT_EQ(std::system((Tool() + " new --family psam --force --terminal " + kTerminal +
                               " " + file + " >/dev/null 2>&1")
                                  .c_str()),
                  0);
        nlohmann::json image;
        std::ifstream(file) >> image;
        nlohmann::json* df = nullptr;
        for (auto& child : image["files"]["files"])
            if (child.value("id", "") == "DF01")
                df = &child;
        ASSERT_NE(df, nullptr);
        const std::string purchaseKey = ToHex(oracle::MasterKey("0002"));
        for (auto& child : (*df)["files"]) {
            if (child.value("kind", "") != "keys")
                continue;
            // The PSAM may come with its keys: the DPK 01 gets this value.
            bool found = false;
            for (auto& key : child["keys"])
                if (key.value("type", "") == "DPK" && key.value("id", "") == "01") {
                    key["value"] = purchaseKey;
                    found = true;
                }
            if (!found)
                child["keys"].push_back({{"type", "DPK"},
                                         {"id", "01"},
                                         {"version", "01"},
                                         {"algorithm", "00"},
                                         {"usage", "00"},
                                         {"change", "EF"},
                                         {"next_state", 0},
                                         {"tries", 0},
                                         {"tries_left", 0},
                                         {"value", purchaseKey}});
        }
        std::ofstream(file) << image.dump(2);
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
    // True when this build cannot run a transaction yet: the card or the
    // PSAM does not know the purse commands (6D00), or the library has no
    // PSAM_ReadFile to read the terminal number with.
    bool PurseMissing() const
    {
        for (const std::string& text : world.Messages())
            if (text.find("0x6d00") != std::string::npos ||
                text.find("PSAM_ReadFile") != std::string::npos)
                return true;
        return false;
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
    const int loaded = Load("3E8", tac);
    if (PurseMissing())
        GTEST_SKIP() << kNoPurse;
    ASSERT_EQ(loaded, 1) << ::testing::PrintToString(world.Messages());
    EXPECT_STREQ(terminal, kTerminal);
    EXPECT_STREQ(counter, "0000");
    EXPECT_STREQ(balance, "00000000");
    // TAC of the load: new balance, online counter, amount, 31, terminal, date and time.
    EXPECT_EQ(tac, ToHex(purse_oracle::DesMac(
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
              ToHex(purse_oracle::DesMac(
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
    const int loaded = Load("10", tac);
    if (PurseMissing())
        GTEST_SKIP() << kNoPurse;
    ASSERT_EQ(loaded, 1) << ::testing::PrintToString(world.Messages());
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
