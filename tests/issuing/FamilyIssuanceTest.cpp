// Applications issued on Mingwah, CRET and TECSUN cards through the exported
// API, each with its family's rules: the card image checked with sicard-sim.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SimulatedIssuance.h"

namespace {

using Strings = std::vector<std::string>;

// Current master key that the Mingwah blank card is created with and that InsertMKey is given as
// the old key; the CRET card, created without one, also accepts it as the old key.
constexpr const char* kOldKey = "0F0E0D0C0B0A09080706050403020100";
constexpr const char* kMasterKey = "11223344556677888877665544332211";
// Old master key for the tecsun8649 card, which is created without an initial key.
constexpr const char* kBlankCardKey = "5C2E8A1F70B4D36952A0E7C1B8F3640D";
// Application keys loaded into DF01, then found in the image by value, either through ExpectKeys
// or by searching the dumped directory.
constexpr const char* kStk = "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF";
constexpr const char* kDtk = "B0B1B2B3B4B5B6B7B8B9BABBBCBDBEBF";
constexpr const char* kDpk = "C0C1C2C3C4C5C6C7C8C9CACBCCCDCECF";
constexpr const char* kDlk = "D0D1D2D3D4D5D6D7D8D9DADBDCDDDEDF";

// One expected elementary file: its identifier and the "kind" string the card image gives it.
struct ExpectedFile {
    const char* id;
    const char* kind;
};

// Each file is looked up with FileIn in the given directory node only. The ASSERT_NE returns from
// this helper alone, so a missing file stops checking the rest of the list but the calling test
// keeps running.
void ExpectFiles(const nlohmann::json& directory, const std::vector<ExpectedFile>& files)
{
    for (const ExpectedFile& file : files) {
        const nlohmann::json* found = FileIn(directory, file.id);
        ASSERT_NE(found, nullptr) << file.id << " in " << directory.value("id", "");
        EXPECT_EQ(found->value("kind", ""), file.kind) << file.id;
    }
}

// One expected key: type and identifier as the image stores them, and the value compared with its
// "value" text.
struct ExpectedKey {
    const char* type;
    const char* id;
    const char* value;
};

// Finds the directory's key file with KeyFileIn, then each key by type and identifier. A missing
// key file or key ends this helper through the fatal assertion.
void ExpectKeys(const nlohmann::json& directory, const std::vector<ExpectedKey>& keys)
{
    const nlohmann::json* keyFile = KeyFileIn(directory);
    ASSERT_NE(keyFile, nullptr) << directory.value("id", "");
    for (const ExpectedKey& key : keys) {
        const nlohmann::json* found = KeyIn(*keyFile, key.type, key.id);
        ASSERT_NE(found, nullptr) << key.type << " " << key.id;
        EXPECT_EQ(found->value("value", ""), key.value) << key.type << " " << key.id;
    }
}

TEST(MingwahIssuanceTest, ApplicationWithFinishedDirectories)
{
    SimulatedIssuance world;
    // The blank card answers to kOldKey, so InsertMKey below succeeds with kOldKey as the old key.
    world.NewBlankCard("mingwah", kOldKey);
    world.Start();
    ASSERT_EQ(world.InsertMKey(kOldKey, kMasterKey), 1) << ::testing::PrintToString(world.Messages());
    // Kind 2 creates DF01 with this name. The last argument is the size, 0 here. The later call
    // with kind 12 and the same identifier finishes it.
    ASSERT_EQ(world.CreateDF(2, nullptr, "DF01", "D15600000501", 0), 1);
    // The key file 0000 is created before any LoadKey, and KeyFileIn finds it again in DF01.
    ASSERT_EQ(world.CreateEF(nullptr, "0000", "KEY", "0008"), 1);
    ASSERT_EQ(world.LoadKey(16, "STK", "01", 1, 0, kStk, 1, nullptr), 1);
    ASSERT_EQ(world.LoadKey(16, "DTK", "05", 1, 0, kDtk, 1, nullptr), 1);  // kept as 00
    // DPK and DLK are asked for under 01 but are expected under 00 below, like DTK, while STK
    // keeps 01.
    ASSERT_EQ(world.LoadKey(16, "DPK", "01", 1, 0, kDpk, 1, nullptr), 1);
    ASSERT_EQ(world.LoadKey(16, "DLK", "01", 1, 0, kDlk, 1, nullptr), 1);
    // Length 3 is the six digits of 123456 taken as three bytes.
    ASSERT_EQ(world.LoadKey(3, "PIN", "00", 0, 3, "123456", 1, nullptr), 1);
    ASSERT_EQ(world.CreateEF(nullptr, "0015", "BIN", "0020"), 1);
    // Update at state 2 only: the second condition from the rights (digit 5, twice).
    ASSERT_EQ(world.CreateEF(nullptr, "0016", "LIN", "0308", 0, nullptr, 1, 0, "000002"), 1);
    // Record sizes give the count, then the size. For example, "0308" on the Tecsun card is read
    // back as 3 records of 8 bytes.
    ASSERT_EQ(world.CreateEF(nullptr, "0018", "CYC", "0517"), 1);
    ASSERT_EQ(world.CreateEF(nullptr, "0019", "VAR", "040040"), 1);
    // On this family a DIR file is checked below as "linear", not "directory".
    ASSERT_EQ(world.CreateEF(nullptr, "001A", "DIR", "0210"), 1);
    // CreateED adds EF01, which the checks at the end expect in DF01.
    ASSERT_EQ(world.CreateED(), 1);
    ASSERT_EQ(world.CreateDF(12, nullptr, "DF01", "D15600000501", 0), 1);
    // Kind 10 on 3F00 finishes the MF after DF01 has been finished with kind 12. Every step so far
    // must leave no message.
    ASSERT_EQ(world.CreateDF(10, nullptr, "3F00", "", 0), 1);
    EXPECT_TRUE(world.Messages().empty()) << ::testing::PrintToString(world.Messages());

    // A kind this family does not know builds nothing and changes nothing.
    const nlohmann::json before = world.Image();
    EXPECT_EQ(world.CreateDF(3, nullptr, "DF02", "D15600000502", 0), 0);
    EXPECT_EQ(world.Messages(), Strings{"创建目录失败!"});
    EXPECT_EQ(world.Image(), before);

    // The "files" node of the image is the MF. It is read from the image taken before the refused
    // call, which the previous check has shown to be unchanged.
    const nlohmann::json mf = before["files"];
    // On this family the master key sits in the MF's key file as EXK 00.
    ExpectKeys(mf, {{"EXK", "00", kMasterKey}});
    const nlohmann::json* df = FileIn(mf, "DF01");
    ASSERT_NE(df, nullptr);
    EXPECT_EQ(df->value("name", ""), "D15600000501");
    ExpectKeys(*df, {{"STK", "01", kStk}, {"DTK", "00", kDtk}, {"DPK", "00", kDpk},
                     {"DLK", "00", kDlk}, {"PIN", "00", "123456"}});
    ExpectFiles(*df, {{"0015", "binary"}, {"0016", "linear"}, {"0018", "cyclic"},
                      {"0019", "variable"}, {"001A", "linear"}});
    ASSERT_NE(FileIn(*df, "EF01"), nullptr);
    EXPECT_EQ(FileIn(*df, "0016")->value("read", ""), "F0");  // free, as the image writes it
    EXPECT_EQ(FileIn(*df, "0016")->value("update", ""), "22");
}

TEST(CretIssuanceTest, ProtectedKeysAndFilesOpenedByTheirKeys)
{
    SimulatedIssuance world;
    // No initial key is given, so the card answers to its family's own key, and kOldKey still
    // works as the old key.
    world.NewBlankCard("cret12");
    world.Start();
    ASSERT_EQ(world.InsertMKey(kOldKey, kMasterKey), 1) << ::testing::PrintToString(world.Messages());
    // Here DF01 gets a size of 0x0400.
    ASSERT_EQ(world.CreateDF(2, nullptr, "DF01", "D15600000501", 0x0400), 1);
    ASSERT_EQ(world.CreateEF(nullptr, "0000", "KEY", "0008"), 1);  // nothing to send on 1.2

    // Keys of application level are installed under the master key and a
    // fresh challenge, which LoadKey writes behind the key in the buffer.
    char masterKey[64] = {};
    // The buffer is refilled before each LoadKey, because LoadKey may leave a challenge behind the
    // key.
    std::strcpy(masterKey, kMasterKey);
    ASSERT_EQ(world.LoadKey(16, "DTK", "00", 1, 0, kDtk, 1, masterKey), 1);
    // 32 hex digits of key plus a 16-digit challenge give 48.
    EXPECT_EQ(std::strlen(masterKey), 48u);
    std::strcpy(masterKey, kMasterKey);
    ASSERT_EQ(world.LoadKey(16, "STK", "01", 1, 3, kStk, 1, masterKey), 1);
    std::strcpy(masterKey, kMasterKey);
    ASSERT_EQ(world.LoadKey(3, "PIN", "00", 0, 3, "123456", 1, masterKey), 1);  // 3 tries
    EXPECT_STREQ(masterKey, kMasterKey);  // no challenge for a PIN

    // A file protected by application key 01, then one naming no key (FF).
    const std::string rights = std::string("F0F00100") + kStk;
    // 0x15 is the short file identifier, read back as "15". The rights end with the STK value,
    // after the four-byte prefix.
    ASSERT_EQ(world.CreateEF(nullptr, "0015", "BIN", "0020", 0x15, nullptr, 0, 0, rights.c_str()),
              1)
        << ::testing::PrintToString(world.Messages());
    const std::string noKey = std::string("F0F07F00") + kStk;
    // Only the prefix differs from the rights above, so this file's rights name no key.
    EXPECT_EQ(world.CreateEF(nullptr, "0016", "LIN", "0308", 0, nullptr, 0, 0, noKey.c_str()), 1);
    EXPECT_EQ(world.CreateEF(nullptr, "0018", "CYC", "0517", 0, nullptr, 0, 0, rights.c_str()), 1);
    EXPECT_EQ(world.CreateEF(nullptr, "0019", "VAR", "040040", 0, nullptr, 0, 0, rights.c_str()),
              1);
    // On this family DIR is read back as "directory", unlike the Mingwah and Tecsun cards.
    EXPECT_EQ(world.CreateEF(nullptr, "001A", "DIR", "0210", 0, nullptr, 0, 0, rights.c_str()), 1);
    ASSERT_EQ(world.CreateED(), 1);
    ASSERT_EQ(world.CreateDF(12, nullptr, "DF01", "D15600000501", 0), 1);  // nothing to send
    EXPECT_TRUE(world.Messages().empty()) << ::testing::PrintToString(world.Messages());

    // A type this family does not know ends with the operation's message (after
    // the driver's own, when it shows one) and changes nothing.
    const nlohmann::json before = world.Image();
    // XYZ is no type this family builds, so CreateEF returns 0.
    EXPECT_EQ(world.CreateEF(nullptr, "0017", "XYZ", "0010", 0, nullptr, 0, 0, rights.c_str()), 0);
    const Strings messages = world.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "创建文件失败!");
    // The driver's own message may or may not appear, so the full list is checked only when there
    // is more than one message.
    if (messages.size() > 1) {
        EXPECT_EQ(messages, (Strings{"不能创建该类文件!", "创建文件失败!"}));
    }
    EXPECT_EQ(world.Image(), before);

    const nlohmann::json mf = before["files"];
    const nlohmann::json* df = FileIn(mf, "DF01");
    ASSERT_NE(df, nullptr);
    // DF01 is read from the image taken before the refused call, which was shown to be unchanged.
    ExpectFiles(*df, {{"0015", "binary"}, {"0016", "linear"}, {"0018", "cyclic"},
                      {"0019", "variable"}, {"001A", "directory"}});
    EXPECT_EQ(FileIn(*df, "0015")->value("sfi", ""), "15");
    EXPECT_EQ(FileIn(*df, "0015")->value("update", ""), "F0");
    ASSERT_NE(FileIn(*df, "EF01"), nullptr);
    // The keys loaded under the master key are looked for in the dumped directory text, so the
    // check holds whatever type and identifier they are stored under.
    const std::string dump = df->dump();
    EXPECT_NE(dump.find(kDtk), std::string::npos);
    EXPECT_NE(dump.find(kStk), std::string::npos);
}

TEST(TecsunIssuanceTest, KeyFileOneAndRecordSizesLengthFirst)
{
    SimulatedIssuance world;
    // Like the CRET card, this card is created without an initial key and answers to kBlankCardKey
    // below.
    world.NewBlankCard("tecsun8649");
    world.Start();
    ASSERT_EQ(world.InsertMKey(kBlankCardKey, kMasterKey), 1)
        << ::testing::PrintToString(world.Messages());
    ASSERT_EQ(world.CreateDF(2, nullptr, "DF01", "D15600000501", 0), 1);
    // On this family the key file is created with its own rights, "00F0F0".
    ASSERT_EQ(world.CreateEF(nullptr, "0000", "KEY", "0008", 0, nullptr, 0, 0, "00F0F0"), 1);
    ASSERT_EQ(world.LoadKey(16, "STK", "01", 1, 0, kStk, 1, nullptr), 1);
    ASSERT_EQ(world.LoadKey(16, "DTK", "01", 1, 0, kDtk, 1, nullptr), 1);
    ASSERT_EQ(world.LoadKey(16, "DPK", "01", 1, 0, kDpk, 1, nullptr), 1);
    ASSERT_EQ(world.LoadKey(16, "DLK", "01", 1, 0, kDlk, 1, nullptr), 1);
    ASSERT_EQ(world.LoadKey(3, "PIN", "00", 0, 3, "123456", 1, nullptr), 1);
    ASSERT_EQ(world.CreateEF(nullptr, "0015", "BIN", "0020"), 1);
    // Access mode 1 with rights "00F0F2". The checks below read these back as read "F0" and update
    // "F2".
    ASSERT_EQ(world.CreateEF(nullptr, "0016", "LIN", "0308", 1, nullptr, 0, 0, "00F0F2"), 1);
    ASSERT_EQ(world.CreateEF(nullptr, "0018", "CYC", "0517"), 1);
    ASSERT_EQ(world.CreateEF(nullptr, "0019", "VAR", "040040"), 1);
    ASSERT_EQ(world.CreateEF(nullptr, "001A", "DIR", "0210"), 1);
    ASSERT_EQ(world.CreateED(), 1);
    ASSERT_EQ(world.CreateDF(12, nullptr, "DF01", "D15600000501", 0), 1);
    EXPECT_TRUE(world.Messages().empty()) << ::testing::PrintToString(world.Messages());

    const nlohmann::json mf = world.Image()["files"];
    ExpectKeys(mf, {{"EXK", "00", kMasterKey}});
    const nlohmann::json* df = FileIn(mf, "DF01");
    ASSERT_NE(df, nullptr);
    const nlohmann::json* keyFile = KeyFileIn(*df);
    ASSERT_NE(keyFile, nullptr);
    // The key file is identified as 0001, although it was created as 0000.
    EXPECT_EQ(keyFile->value("id", ""), "0001");
    // Here every key keeps the identifier it was loaded under, including DTK, DPK and DLK under
    // 01.
    ExpectKeys(*df, {{"STK", "01", kStk}, {"DTK", "01", kDtk}, {"DPK", "01", kDpk},
                     {"DLK", "01", kDlk}, {"PIN", "00", "123456"}});
    ExpectFiles(*df, {{"0015", "binary"}, {"0016", "linear"}, {"0018", "cyclic"},
                      {"0019", "variable"}, {"001A", "linear"}});
    // Record sizes reach the card length first, for directory records too.
    for (const char* id : {"0016", "001A"}) {
        const nlohmann::json* records = FileIn(*df, id);
        // id[3] tells 0016 ('6', "0308": 3 records of 8) from 001A ('A', "0210": 2 records of 0x10
        // = 16).
        EXPECT_EQ(records->value("record_count", 0), id[3] == '6' ? 3 : 2) << id;
        EXPECT_EQ(records->value("record_size", 0), id[3] == '6' ? 8 : 16) << id;
    }
    // Access mode 1: read free, update under the second condition.
    EXPECT_EQ(FileIn(*df, "0016")->value("read", ""), "F0");
    EXPECT_EQ(FileIn(*df, "0016")->value("update", ""), "F2");
    ASSERT_NE(FileIn(*df, "EF01"), nullptr);
}

}  // namespace
