// A counter's day on simulated devices with both traces on: a card issued
// with keys from sicard-smsim, a load and a purchase, its PIN verified,
// changed and reloaded through the PSAM. The traces hold the commands and
// not one key, PIN or PIN block that went to the card or the PSAM.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScopedEnv.h"
#include "SimulatedIssuance.h"
#include "SmSimulator.h"
#include "TempDir.h"
#include "TolvarICCard.h"

namespace {

constexpr const char* kMasterKey = "11223344556677888877665544332211";
constexpr const char* kWatchdataKey = "515A5654524B4D57504C48786E644753";
constexpr const char* kDivData = "0000000000000001";
constexpr const char* kPin = "975312";
constexpr const char* kChangedPin = "864213";
constexpr const char* kReloadedPin = "531975";
constexpr const char* kReloadedPinBlock = "0353197580000000";

std::string Read(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

unsigned Mode(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class TracedCounter : public testing::Test {
protected:
    void SetUp() override
    {
        world.NewBlankCard("watchdata");
        world.NewPsam("--terminal 112233445566");
        world.Start();
    }

    int GetKey(const char* index, char* key)
    {
        return world.Get<decltype(&::GetKeyFromSM)>("GetKeyFromSM")("2", index, kDivData,
                                                                     nullptr, key);
    }
    int Call(const char* name, const char* a, const char* b)
    {
        return world.Get<int (*)(const char*, const char*)>(name)(a, b);
    }
    // Every key and PIN the day handed to the library, whole and in halves,
    // in upper case as the traces write hex.
    std::vector<std::string> Secrets() const
    {
        std::vector<std::string> secrets = {kPin, kChangedPin, kReloadedPin, kReloadedPinBlock};
        for (std::string key : {std::string(kMasterKey), std::string(kWatchdataKey),
                                std::string(dpk), std::string(dtk), std::string(dlk),
                                std::string(irk)}) {
            EXPECT_EQ(key.size(), 32u);
            for (char& c : key)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            secrets.push_back(key.substr(0, 16));
            secrets.push_back(key.substr(16));
        }
        return secrets;
    }

    SmSimulator machine{{"--mode", "30"}};
    SimulatedIssuance world;
    TempDir traces;
    ScopedEnv commandTrace{"SICARD_TRACE", traces.File("commands.log")};
    ScopedEnv wireTrace{"SICARD_READER_TRACE", traces.File("wire.log")};
    char dpk[40] = {};
    char dtk[40] = {};
    char dlk[40] = {};
    char irk[40] = {};
};

TEST_F(TracedCounter, IssuancePinsLoadAndPurchaseLeaveNoSecretInEitherTrace)
{
    ASSERT_EQ(world.Get<decltype(&::ConnectToHostByParm)>("ConnectToHostByParm")(
                  "127.0.0.1", machine.Port(), 1, 2),
              1);
    ASSERT_EQ(GetKey("0002", dpk), 1);
    ASSERT_EQ(GetKey("0003", dtk), 1);
    ASSERT_EQ(GetKey("000A", dlk), 1);
    ASSERT_EQ(GetKey("0004", irk), 1);

    // Issuance: the master key, the application, its keys and PIN, the purse.
    ASSERT_EQ(world.InsertMKey(kWatchdataKey, kMasterKey), 1);
    ASSERT_EQ(world.CreateDF(2, nullptr, "DF01", "D15600000501", 0x0400), 1);
    ASSERT_EQ(world.CreateEF(nullptr, "0000", "KEY", "0008"), 1);
    ASSERT_EQ(world.LoadKey(16, "DTK", "01", 1, 0, dtk, 1, nullptr), 1);
    ASSERT_EQ(world.LoadKey(16, "DPK", "01", 1, 0, dpk, 1, nullptr), 1);
    ASSERT_EQ(world.LoadKey(16, "DLK", "01", 1, 0, dlk, 1, nullptr), 1);
    ASSERT_EQ(world.LoadKey(16, "IRK", "01", 1, 0, irk, 1, nullptr), 1);
    ASSERT_EQ(world.LoadKey(3, "PIN", "00", 0, 3, kPin, 1, nullptr), 1);
    ASSERT_EQ(world.CreateED(), 1);
    ASSERT_EQ(world.Reset(), 1);
    ASSERT_EQ(world.Get<decltype(&::SelectPath)>("SelectPath")("DF01"), 1);

    // A load with the machine's process key, a purchase through the PSAM.
    char terminal[13] = {}, counter[5] = {}, balance[9] = {}, tac[9] = {}, tacMac[17] = {};
    ASSERT_EQ(world.Get<decltype(&::AccountLoad)>("AccountLoad")(
                  "01", "000A", "3E8", "20261212101500", kDivData, terminal, counter, balance,
                  tac),
              1);
    ASSERT_EQ(world.Get<decltype(&::Consume)>("Consume")("01", "64", "0", "0", "20261212113000",
                                                         kDivData, terminal, counter, balance,
                                                         tacMac),
              1);
    // The cardholder's PIN: verified, changed, reloaded through the PSAM
    // that the purchase powered.
    ASSERT_EQ(Call("VeriPIN", "00", kPin), 1);
    ASSERT_EQ(Call("ChangePIN", kPin, kChangedPin), 1);
    ASSERT_EQ(Call("ReloadPIN", kReloadedPin, kDivData), 1)
        << testing::PrintToString(world.Messages());
    ASSERT_EQ(Call("VeriPIN", "00", kReloadedPin), 1);

    ASSERT_TRUE(world.Messages().empty()) << testing::PrintToString(world.Messages());

    const std::string commands = Read(traces.File("commands.log"));
    const std::string wire = Read(traces.File("wire.log"));
    // The commands are there, their secrets hidden byte for byte.
    // The master key and the IRK under identifier 00, the purse keys under 01, the PIN.
    EXPECT_EQ(Count(commands, " COM1 user > 80D4010017" + std::string(2 * 23, '*') + "\n"), 2u);
    EXPECT_EQ(Count(commands, " COM1 user > 80D4010117" + std::string(2 * 23, '*') + "\n"), 3u);
    EXPECT_EQ(Count(commands, " COM1 user > 80D401000A" + std::string(2 * 10, '*') + "\n"), 1u);
    EXPECT_EQ(Count(commands, " COM1 user > 0020000003******\n"), 2u);
    EXPECT_EQ(Count(commands, " COM1 user > 805E010007**************\n"), 1u);
    EXPECT_EQ(Count(commands, " COM1 psam > 80FA000008****************\n"), 1u);
    EXPECT_EQ(Count(commands, " COM1 psam < 9000 ****************\n"), 1u);
    EXPECT_EQ(Count(commands, " COM1 psam > 80FA050018" + std::string(2 * 24, '*') + "\n"), 1u);
    EXPECT_EQ(Count(commands, " COM1 user > 842400010C" + std::string(2 * 12, '*') + "\n"), 1u);
    EXPECT_EQ(Count(commands, " COM1 user > 0082000008****************\n"), 1u);
    EXPECT_EQ(Count(commands, " COM1 user > 805000020B01000003E8112233445566\n"), 1u);
    EXPECT_EQ(Count(commands, " COM1 user > 805200000B20261212101500"), 1u);
    EXPECT_EQ(Count(commands, " COM1 psam > 8070010024"), 1u);
    EXPECT_EQ(Count(commands, " COM1 user > 805401000F0000000120261212113000"), 1u);
    EXPECT_EQ(Count(commands, " COM1 psam > 8072000004"), 1u);
    for (const std::string& secret : Secrets()) {
        EXPECT_EQ(commands.find(secret), std::string::npos) << secret << "\n" << commands;
        EXPECT_EQ(wire.find(secret), std::string::npos) << secret << "\n" << wire;
    }
    EXPECT_EQ(Mode(traces.File("commands.log")), 0600u);
    EXPECT_EQ(Mode(traces.File("wire.log")), 0600u);
}

}  // namespace
