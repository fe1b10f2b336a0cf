// Whole issuances on simulated cards through the exported API: the master
// key inserted into a blank card, an application built on it, and the card
// image checked with sicard-sim; refusals leave the image as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SimulatedIssuance.h"
#include "SmSimulator.h"

namespace {

using Strings = std::vector<std::string>;

constexpr const char* kOldKey = "0F0E0D0C0B0A09080706050403020100";
constexpr const char* kMasterKey = "11223344556677888877665544332211";
constexpr const char* kWatchdataKey = "515A5654524B4D57504C48786E644753";  // QZVTRKMWPLHxndGS
constexpr const char* kBlankCardKey = "5C2E8A1F70B4D36952A0E7C1B8F3640D";
constexpr const char* kStk = "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF";
constexpr const char* kDivision = "0000000000000001";

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

struct BlankCard {
    const char* family;
    const char* initialKey;  // what the blank card answers to; empty: the family's own
    const char* oldKey;      // what the host passes as the card's current master key
    const char* masterKeyId; // the master key's identifier on this family
};

class InsertMasterKeyTest : public ::testing::TestWithParam<BlankCard> {
protected:
    // The row's blank card in the reader, given the new master key.
    void InsertMasterKey()
    {
        world.NewBlankCard(GetParam().family, GetParam().initialKey);
        world.Start();
        ASSERT_EQ(world.InsertMKey(GetParam().oldKey, kMasterKey), 1)
            << ::testing::PrintToString(world.Messages());
    }

    SimulatedIssuance world;
};

TEST_P(InsertMasterKeyTest, MakesTheMfItsKeyFileAndTheNewMasterKey)
{
    const BlankCard& blank = GetParam();
    ASSERT_NO_FATAL_FAILURE(InsertMasterKey());
    EXPECT_TRUE(world.Messages().empty()) << ::testing::PrintToString(world.Messages());

    const nlohmann::json mf = world.Image()["files"];
    EXPECT_EQ(mf.value("id", ""), "3F00");
    const nlohmann::json* keyFile = KeyFileIn(mf);
    ASSERT_NE(keyFile, nullptr) << mf.dump();
    const nlohmann::json* master = KeyIn(*keyFile, "EXK", blank.masterKeyId);
    ASSERT_NE(master, nullptr) << keyFile->dump();
    EXPECT_EQ(master->value("value", ""), kMasterKey);
    // The reset information with the issuing serial.
    const nlohmann::json* reset = FileIn(mf, "2F01");
    ASSERT_NE(reset, nullptr);
    EXPECT_NE(reset->dump().find("150001234567"), std::string::npos) << reset->dump();
}

// Once the card has its master key, a wrong old master key is refused at
// the initialisation, with the card's status word, and nothing changes.
TEST_P(InsertMasterKeyTest, AWrongOldMasterKeyChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(InsertMasterKey());
    ASSERT_EQ(world.CreateDF(10, nullptr, "3F00", "", 0), 1);  // the MF finished
    ASSERT_EQ(world.Reset(), 1);
    world.ClearMessages();
    const nlohmann::json before = world.ImageWithoutTries();
    EXPECT_EQ(world.InsertMKey(kOldKey, kOldKey), 0);
    const Strings messages = world.Messages();
    ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
    EXPECT_TRUE(StartsWith(messages[0], "清卡出错!错误编号为：0x")) << messages[0];
    EXPECT_EQ(world.ImageWithoutTries(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Families, InsertMasterKeyTest,
    ::testing::Values(BlankCard{"watchdata", "", kOldKey, "00"},
                      BlankCard{"cret12", "", kOldKey, "1F"},
                      BlankCard{"tecsun8649", "", kBlankCardKey, "00"},
                      BlankCard{"mingwah", kOldKey, kOldKey, "00"}),
    [](const auto& info) { return std::string(info.param.family); });

// A Watchdata card with its master key and application DF01: a key file
// with keys of several kinds, elementary files of every kind, the purse.
class WatchdataIssuanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.NewBlankCard("watchdata");
        world.Start();
        // The purse keys come from the security module, diversified for this card.
        SmSimulator machine({"--mode", "30"});
        ASSERT_EQ(world.Get<int (*)(const char*, int, int, int)>("ConnectToHostByParm")(
                      "127.0.0.1", machine.Port(), 1, 2),
                  1);
        const auto getKey = world.Get<int (*)(const char*, const char*, const char*, const char*,
                                              char*)>("GetKeyFromSM");
        ASSERT_EQ(getKey("2", "0001", kDivision, nullptr, dtk), 1);
        ASSERT_EQ(getKey("2", "0002", kDivision, nullptr, dpk), 1);
        ASSERT_EQ(getKey("2", "0003", kDivision, nullptr, dlk), 1);
        world.Get<int (*)()>("CloseConnect")();
        ASSERT_EQ(std::strlen(dtk), 32u);

        ASSERT_EQ(world.InsertMKey(kWatchdataKey, kMasterKey), 1)
            << ::testing::PrintToString(world.Messages());
        ASSERT_EQ(world.CreateDF(2, nullptr, "DF01", "D15600000501", 0x0400), 1);
        ASSERT_EQ(world.CreateEF(nullptr, "0000", "KEY", "0008"), 1);
        ASSERT_EQ(world.LoadKey(16, "STK", "01", 1, 0, kStk, 1, nullptr), 1);
        ASSERT_EQ(world.LoadKey(16, "DTK", "01", 1, 0, dtk, 1, nullptr), 1);
        ASSERT_EQ(world.LoadKey(16, "DPK", "01", 1, 0, dpk, 1, nullptr), 1);
        ASSERT_EQ(world.LoadKey(16, "DLK", "01", 1, 0, dlk, 1, nullptr), 1);
        ASSERT_EQ(world.LoadKey(3, "PIN", "00", 0, 3, "123456", 1, nullptr), 1);
        ASSERT_EQ(world.CreateEF(nullptr, "0015", "BIN", "0020"), 1);
        ASSERT_EQ(world.CreateEF(nullptr, "0016", "LIN", "0308", 0, nullptr, 0xF1), 1);
        ASSERT_EQ(world.CreateEF(nullptr, "0018", "CYC", "0517"), 1);
        ASSERT_EQ(world.CreateEF(nullptr, "0019", "VAR", "040040"), 1);
        ASSERT_EQ(world.CreateEF(nullptr, "001A", "DIR", "0210"), 1);
        ASSERT_EQ(world.CreateED(), 1);
        ASSERT_EQ(world.CreateDF(12, nullptr, "DF01", "D15600000501", 0x0400), 1);
        ASSERT_TRUE(world.Messages().empty()) << ::testing::PrintToString(world.Messages());
    }

    // Runs a refused operation: its one message, and no change to the card.
    void ExpectRefusedWithoutChange(const std::function<int()>& operation,
                                    const std::string& messageStart)
    {
        const nlohmann::json before = world.ImageWithoutTries();
        world.ClearMessages();
        EXPECT_EQ(operation(), 0);
        const Strings messages = world.Messages();
        ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
        EXPECT_TRUE(StartsWith(messages[0], messageStart)) << messages[0];
        EXPECT_EQ(world.ImageWithoutTries(), before);
    }

    SimulatedIssuance world;
    char dtk[40] = {};
    char dpk[40] = {};
    char dlk[40] = {};
};

TEST_F(WatchdataIssuanceTest, TheCardHoldsTheApplication)
{
    const nlohmann::json mf = world.Image()["files"];
    const nlohmann::json* df = FileIn(mf, "DF01");
    ASSERT_NE(df, nullptr);
    EXPECT_EQ(df->value("name", ""), "D15600000501");
    const nlohmann::json* keys = KeyFileIn(*df);
    ASSERT_NE(keys, nullptr);
    struct Expected {
        const char* type;
        const char* id;
        const char* value;
    };
    // The session key under 01 is kept under 00 as well.
    for (const Expected& key : {Expected{"STK", "00", kStk}, Expected{"STK", "01", kStk},
                                Expected{"DTK", "01", dtk}, Expected{"DPK", "01", dpk},
                                Expected{"DLK", "01", dlk}, Expected{"PIN", "00", "123456"}}) {
        const nlohmann::json* found = KeyIn(*keys, key.type, key.id);
        ASSERT_NE(found, nullptr) << key.type << " " << key.id;
        EXPECT_EQ(found->value("value", ""), key.value) << key.type << " " << key.id;
    }
    struct File {
        const char* id;
        const char* kind;
    };
    for (const File& file : {File{"0015", "binary"}, File{"0016", "linear"},
                             File{"0018", "cyclic"}, File{"0019", "variable"},
                             File{"001A", "linear"}, File{"EF01", "purse"}}) {
        const nlohmann::json* found = FileIn(*df, file.id);
        ASSERT_NE(found, nullptr) << file.id;
        if (std::strcmp(file.kind, "purse") != 0) {
            EXPECT_EQ(found->value("kind", ""), file.kind) << file.id;
        }
    }
    EXPECT_EQ(FileIn(*df, "0016")->value("update", ""), "F1");
    EXPECT_EQ(FileIn(*df, "0016")->value("record_count", 0), 3);
    EXPECT_EQ(FileIn(*df, "0016")->value("record_size", 0), 8);
}

TEST_F(WatchdataIssuanceTest, KeyWriteWithoutTheMasterKeysStateChangesNothing)
{
    ASSERT_EQ(world.Reset(), 1);
    char masterKey[64] = {};
    std::strcpy(masterKey, kOldKey);
    ExpectRefusedWithoutChange(
        [&] { return world.LoadKey(16, "EXK", "00", 0, 8, kOldKey, 0, masterKey); },
        "装载密钥出错!错误编号为：0x6982");
}

TEST_F(WatchdataIssuanceTest, FileCreationRefusalsChangeNothing)
{
    ASSERT_EQ(world.Reset(), 1);
    // An existing identifier.
    ExpectRefusedWithoutChange(
        [&] { return world.CreateEF("3F00\\DF01", "0015", "BIN", "0010"); },
        "创建文件出错!错误编号为：0x6a89");
    // A full directory.
    ASSERT_EQ(world.CreateDF(2, "3F00", "DF02", "D15600000502", 0x0020), 1);
    ASSERT_EQ(world.CreateEF(nullptr, "0015", "BIN", "0020"), 1);
    ExpectRefusedWithoutChange([&] { return world.CreateEF(nullptr, "0016", "BIN", "0001"); },
                               "创建文件出错!错误编号为：0x6a84");
}

TEST_F(WatchdataIssuanceTest, AWrongExternalAuthenticationKeyEndsBlocked)
{
    ASSERT_EQ(world.Reset(), 1);
    const nlohmann::json before = world.ImageWithoutTries();
    std::string last;
    for (int attempt = 0; attempt < 9; ++attempt) {
        world.ClearMessages();
        EXPECT_EQ(world.SICSEA("00", "00", kOldKey), 0);
        ASSERT_EQ(world.Messages().size(), 1u);
        last = world.Messages()[0];
    }
    EXPECT_EQ(last, "外部认证失败!错误编号为：0x6983");
    EXPECT_EQ(world.SICSEA("00", "00", kMasterKey), 0);  // the right key no longer opens it
    const nlohmann::json image = world.Image();
    const nlohmann::json* master = KeyIn(*KeyFileIn(image["files"]), "EXK", "00");
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->value("tries_left", -1), 0);
    EXPECT_EQ(world.ImageWithoutTries(), before);
}

}  // namespace
