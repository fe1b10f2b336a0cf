// A PSAM and a purse card made by sicard-sim from the scheme's key set
// agree with each other and with the key set as an issuer reads it (the
// key-set file read here directly, the keys diversified with OpenSSL): the
// purchase, the PIN reload, the PSAM-made external authentication and a
// load with the security module's process key all pass.

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ImageStore.h"
#include "OpenSslDes.h"
#include "SchemeOracle.h"
#include "TempDir.h"
#include "ToolRun.h"

namespace {

using OpenSslDes::Concat;
using oracle::Hex;
using oracle::HexOf;

// The diversification data in the form the tool takes it (--div-data) and, through Hex, in the
// form the oracle takes it.
const std::string kDivData = "0000000012345678";

// A master key of the scheme's key-set file, by index.
sim::Bytes Master(const std::string& index)
{
    // The key-set file is read from the source tree on every call; an index missing from
    // masterKeys records a failure and returns an empty key.
    std::ifstream in(std::string(SICARD_SOURCE_DIR) + "/sim/keyset/keyset.json");
    const nlohmann::json set = nlohmann::json::parse(in);
    for (const auto& key : set.at("masterKeys")) {
        if (key.at("index") == index) {
            return Hex(key.at("value").get<std::string>());
        }
    }
    ADD_FAILURE() << "no master key " << index;
    return {};
}

class SchemeToolTest : public ::testing::Test {
protected:
    // dir_ is declared before the file names, so it already exists when the initializer list calls
    // dir_.File.
    SchemeToolTest()
        : psamFile_(dir_.File("psam.json")), cardFile_(dir_.File("user.json"))
    {
        EXPECT_EQ(Tool("new --family psam --terminal 112233445566 " + psamFile_).status, 0);
        // --balance is read as hex: GET BALANCE later answers 00002710, that is 10000.
        EXPECT_EQ(Tool("new --family mingwah --layout purse --div-data " + kDivData +
                       " --balance 2710 --pin 1234 " + cardFile_)
                      .status,
                  0);
        // The fixture works on in-memory cards loaded from the files; changes reach a file only
        // through ImageStore::Save.
        psam_ = std::make_unique<IssuingCard>(sim::ImageStore::Load(psamFile_));
        card_ = std::make_unique<IssuingCard>(sim::ImageStore::Load(cardFile_));
        psam_->Run({{"00A4040006D15600000590", 0x9000}});
        card_->Run({{"00A4000002DF01", 0x9000}});
    }

    TempDir dir_;
    std::string psamFile_;
    std::string cardFile_;
    std::unique_ptr<IssuingCard> psam_;
    std::unique_ptr<IssuingCard> card_;
};

TEST_F(SchemeToolTest, TheCardHoldsTheKeySetsKeysDiversifiedWithItsData)
{
    const sim::CardFile* keys = card_->card.Image().mf->Child(0xDF01)->KeyFile();
    ASSERT_NE(keys, nullptr);
    // Each key type is paired with its master key's index in the key set; each must sit under id
    // 0x01, holding its master diversified once with kDivData.
    for (const auto& [type, index] : {std::pair{sim::KeyType::Exk, "0001"},
                                      {sim::KeyType::Dpk, "0002"}, {sim::KeyType::Dtk, "0003"},
                                      {sim::KeyType::Irk, "0004"}, {sim::KeyType::Puk, "0005"},
                                      {sim::KeyType::Stk, "0006"}, {sim::KeyType::Dlk, "000A"}}) {
        SCOPED_TRACE(index);
        const auto found = std::find_if(keys->keys.begin(), keys->keys.end(),
                                        [type = type](const sim::CardKey& k) { return k.type == type; });
        ASSERT_NE(found, keys->keys.end());
        EXPECT_EQ(found->id, 0x01);
        EXPECT_EQ(HexOf(found->value), HexOf(oracle::Diversify(Master(index), {Hex(kDivData)})));
    }
    card_->Run({{"805C000204", 0x9000, "00002710"}, {"00200000021234", 0x9000}});
}

TEST_F(SchemeToolTest, PurchaseReloadAndAuthenticationThroughThePsam)
{
    // Purchase of 0x10 units.
    const sim::Response init =
        card_->Send("805001021301000000100000000000000000112233445566");
    ASSERT_EQ(init.data.size(), 22u);
    // This is the same 36-byte MAC1 input PurseTest builds: random (bytes 18..22), counter
    // (14..16), amounts, 0x32, date-time, 01 00 and the div data.
    const sim::Bytes data =
        Concat({sim::Bytes(init.data.begin() + 18, init.data.end()),
                sim::Bytes(init.data.begin() + 14, init.data.begin() + 16),
                Hex("000000100000000000000000"), {0x32}, Hex("20261212153000"), {0x01, 0x00},
                Hex(kDivData)});
    const sim::Response mac1 = psam_->Send("8070010024" + HexOf(data));
    ASSERT_EQ(mac1.data.size(), 8u);
    const sim::Response debit =
        card_->Send("805401000F" + HexOf(sim::Bytes(mac1.data.begin(), mac1.data.begin() + 4)) +
                    "20261212153000" + HexOf(sim::Bytes(mac1.data.begin() + 4, mac1.data.end())));
    ASSERT_EQ(debit.sw, 0x9000);
    ASSERT_EQ(debit.data.size(), 8u);
    // The card answers with the TAC then MAC2; its last 4 bytes go to the PSAM for checking.
    psam_->Run({{("8072000004" + HexOf(sim::Bytes(debit.data.begin() + 4, debit.data.end()))).c_str(),
                 0x9000}});
    // 0x2710 − 0x10 = 0x2700, that is 10000 − 16 = 9984.
    card_->Run({{"805C000204", 0x9000, "00002700"}});

    // PIN reload as ReloadPIN composes it.
    sim::Bytes r = card_->Challenge(0x00, 0x84, 8);
    const std::string setUp = "BFDE280910" + kDivData + HexOf(r);
    psam_->Run({{setUp.c_str(), 0x9000}});
    // e is the PSAM's encryption of the block that carries the new PIN 6543, the one VERIFY
    // accepts at the end.
    const sim::Bytes e = psam_->Send("80FA0000080265438000000000").data;
    // The set-up with the card's div data and challenge is sent again before the MAC is asked for.
    psam_->Run({{setUp.c_str(), 0x9000}});
    const sim::Bytes mac =
        psam_->Send("80FA0500180000000000000000842400010C" + HexOf(e) + "800000").data;
    // Lc 0C is 12 bytes: the 8 of e and the 4 of the PSAM's MAC, which covers this same command
    // header followed by e.
    card_->Run({{("842400010C" + HexOf(e) + HexOf(mac)).c_str(), 0x9000},
                {"00200000026543", 0x9000}});

    // External authentication with the PSAM's cryptogram (key usage 21, index 01).
    r = card_->Challenge(0x00, 0x84, 8);
    psam_->Run({{("BFDE210110" + kDivData + HexOf(r)).c_str(), 0x9000}});
    const sim::Bytes cryptogram = psam_->Send("80FA000008" + HexOf(r)).data;
    // Lc 10 is 16 bytes: the PSAM's 8-byte cryptogram, then the challenge it was made from.
    card_->Run({{("0082000110" + HexOf(cryptogram) + HexOf(r)).c_str(), 0x9000}});
}

TEST_F(SchemeToolTest, LoadWithTheSecurityModulesProcessKey)
{
    const sim::Response init = card_->Send("805000020B0100000100112233445566");
    ASSERT_EQ(init.data.size(), 16u);
    // The process key as the security module derives it from DLK 000A.
    const sim::Bytes sessionKey = OpenSslDes::Encrypt(
        oracle::Diversify(Master("000A"), {Hex(kDivData)}),
        Concat({sim::Bytes(init.data.begin() + 8, init.data.begin() + 12),
                sim::Bytes(init.data.begin() + 4, init.data.begin() + 6), Hex("8000")}));
    // MAC2 over the amount 0x100, 0x31, the terminal and the date-time, as in PurseTest's
    // CreditCommand.
    const sim::Bytes mac2 = oracle::Mac4(
        sessionKey, Concat({Hex("00000100"), {0x31}, Hex("112233445566"), Hex("20261212153000")}));
    // A fresh fixture starts again at 0x2710, so after this load the balance is 0x2710 + 0x100 =
    // 0x2810, that is 10240.
    card_->Run({{("805200000B20261212153000" + HexOf(mac2)).c_str(), 0x9000, nullptr, 4},
                {"805C000204", 0x9000, "00002810"}});
}

TEST_F(SchemeToolTest, ApplicationBlockWithTheMaintenanceKeyShowsInTheImage)
{
    const sim::Bytes r = card_->Challenge(0x00, 0x84, 8);
    // Key usage 26 this time; the PSAM MACs the header 841E000104, and after the block GET BALANCE
    // answers 6A81.
    psam_->Run({{("BFDE260110" + kDivData + HexOf(r)).c_str(), 0x9000}});
    const sim::Bytes mac = psam_->Send("80FA0500100000000000000000841E000104800000").data;
    card_->Run({{("841E000104" + HexOf(mac)).c_str(), 0x9000}, {"805C000204", 0x6A81}});
    // The block is saved to the file so that show, which reads the file, can report it.
    sim::ImageStore::Save(cardFile_, card_->card.Image());
    const ToolRun run = Tool("show " + cardFile_);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("DF01 DF  name D15600000501  create F0 erase F0  BLOCKED"),
              std::string::npos)
        << run.output;
}

TEST(SchemeToolOptionsTest, RefusesPurseOptionsThatDoNotFit)
{
    TempDir dir;
    const std::string file = dir.File("card.json");
    struct Case {
        const char* options;
        const char* message;
    };
    // Each option set must exit 1 with a message holding the fragment; every case uses the same
    // file, so its absence after each case shows no case wrote it.
    for (const Case& c : {
             Case{"--family watchdata --layout purse", "needs --div-data or --keys"},
             Case{"--family watchdata --layout purse --div-data 0011", "16 hex digits"},
             Case{"--family watchdata --layout purse --keys DLK=0011", "TYPE=32 hex digits"},
             Case{"--family watchdata --layout purse --keys PIN=00112233445566778899AABBCCDDEEFF",
                  "TYPE=32 hex digits"},
             Case{"--family watchdata --layout mf --div-data 0011223344556677", "purse layout"},
             Case{"--family watchdata --layout purse --div-data 0011223344556677 --pin 12345",
                  "--pin"},
             Case{"--family watchdata --layout purse --div-data 0011223344556677 --balance 1G",
                  "--balance"},
             Case{"--family psam --keyset /nonexistent/keyset.json", "cannot read the key set"},
         }) {
        SCOPED_TRACE(c.options);
        const ToolRun run = Tool(std::string("new ") + c.options + " " + file);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_FALSE(std::ifstream(file).good()) << "a refused card was written";
    }
}

}  // namespace
