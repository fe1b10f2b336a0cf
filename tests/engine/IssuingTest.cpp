// Issuing a Watchdata card: erase and initialisation, file creation with
// the space each file takes, key writing under the key file's and the keys'
// conditions, the reset-information file and the purse. Every refusal must
// leave the image byte-identical (checked by IssuingCard::Run).

#include <gtest/gtest.h>

#include "CardFactory.h"
#include "IssuingCard.h"
#include "text/HexText.h"

namespace {

const std::string kMasterKey = "11223344556677888877665544332211";
const std::string kOtherKey = "0123456789ABCDEFFEDCBA9876543210";
const std::string kWatchdataKey = "515A5654524B4D57504C48786E644753";  // "QZVTRKMWPLHxndGS"

sim::CardImage NewCard(sim::CardFamily family, const std::string& layout)
{
    sim::NewCardOptions options;
    options.family = family;
    options.layout = layout;
    return sim::CardFactory::Create(options);
}

std::string Byte(std::size_t value)
{
    const std::uint8_t byte = std::uint8_t(value);
    return HexText::FromBytes(&byte, 1);
}

// Watchdata WRITE KEY: type, usage F0, change F2, next state, version 00,
// algorithm 00, error counter, key.
std::string WriteKey(const std::string& type, const std::string& id, const std::string& next,
                     const std::string& counter, const std::string& key)
{
    return "80D401" + id + Byte(7 + key.size() / 2) + type + "F0F2" + next + "0000" + counter + key;
}

// A Watchdata card authenticated with its initial key, erased and
// initialised, with the MF's key file and master key.
class WatchdataIssuingTest : public ::testing::Test {
protected:
    WatchdataIssuingTest() : card_(NewCard(sim::CardFamily::Watchdata, "blank"))
    {
        EXPECT_EQ(card_.Authenticate(0x00, oracle::Hex(kWatchdataKey)).sw, 0x9000);
        masterKey_ = WriteKey("30", "00", "02", "88", kMasterKey);
        card_.Run({
            {"800E000000", 0x9000},
            {"BFC800000F", 0x9000, "000000000001800000000000000000"},
            {"80E00000063F00A6F0F000", 0x9000},  // key file of 7 keys
            {masterKey_.c_str(), 0x9000},
        });
    }

    IssuingCard card_;
    std::string masterKey_;
};

TEST(WatchdataEraseTest, EraseNeedsAnAuthenticationAndInitialisationFollowsIt)
{
    IssuingCard card(NewCard(sim::CardFamily::Watchdata, "blank"));
    card.Run({
        {"BFC800000F", 0x6985},                  // no erase before it
        {"800E000000", 0x6982},                  // erase condition F2
    });
    ASSERT_EQ(card.Authenticate(0x00, oracle::Hex(kWatchdataKey)).sw, 0x9000);
    card.Run({
        {"800E000100", 0x6A86},
        {"800E000000", 0x9000},
        {"BFC800000E", 0x6700},
        {"BFC800000F", 0x9000, nullptr, 15},
        {"BFC800000F", 0x6985},                  // once per erase
    });
}

TEST_F(WatchdataIssuingTest, KeyFileAndMasterKey)
{
    card_.PowerCycle();  // the initial key's state gone
    card_.Run({
        {"80E00001063F001CF0F000", 0x6A89},      // a second key file
        {"80E00002063F00A7F0F000", 0x6A80},      // not whole key slots
        {masterKey_.c_str(), 0x6982},            // replacing needs an authentication
        {WriteKey("39", "01", "00", "33", kOtherKey).c_str(), 0x6A80},  // no such key type
        {WriteKey("38", "01", "00", "33", "0011").c_str(), 0x6700},     // 2-byte purse key
        {WriteKey("31", "00", "01", "33", "12345678901234").c_str(), 0x6700},  // 7-byte PIN
        {WriteKey("30", "01", "02", "34", kOtherKey).c_str(), 0x6A80},  // 4 tries of 3
        {"80D4020017" "30F0F2020000" "88" "11223344556677888877665544332211", 0x6A86},
    });
    // The initial key no longer answers once the MF holds its key 00.
    EXPECT_EQ(card_.Authenticate(0x00, oracle::Hex(kWatchdataKey)).sw, 0x63C7);
    ASSERT_EQ(card_.Authenticate(0x00, oracle::Hex(kMasterKey)).sw, 0x9000);
    card_.Run({{masterKey_.c_str(), 0x9000}});
    // Key file full after 7 keys.
    for (int id = 1; id <= 6; ++id) {
        card_.Run({{WriteKey("38", Byte(id), "00", "33", kOtherKey).c_str(), 0x9000}});
    }
    card_.Run({{WriteKey("38", "07", "00", "33", kOtherKey).c_str(), 0x6A84}});
}

TEST_F(WatchdataIssuingTest, FilesOfEveryKindTakeTheirDirectorysSpace)
{
    card_.Run({
        // DF01 of 64 bytes, named D15600000501; it becomes current.
        {"80E0DF010B380040F0F2D15600000501", 0x9000},
        {"80E0DF020B380010F0F2D15600000501", 0x6A89},  // that name exists
        {"80E03F000B380010F0F2D15600000502", 0x6A86},  // reserved identifier
        {"80E0DF030B380000F0F2D15600000503", 0x6A80},  // no space asked
        {"80E00015062800200000", 0x6700},              // 5 bytes of attributes
        {"80E0001506280020F0F215", 0x9000},            // binary, 32 bytes: 32 used
        {"80E0001506280001F0F000", 0x6A89},            // identifier exists
        {"80E0003006280001F0F015", 0x6A89},            // short file identifier 15 exists
        {"80E00016062A0208F0F016", 0x9000},            // linear, 2 x 8: 48 used
        {"80E00018062E0104F0F018", 0x9000},            // cyclic, 1 x 4: 52 used
        {"80E00019062C0009F0F019", 0x9000},            // variable, 9 bytes: 61 used
        {"80E0001A062A0000F0F000", 0x6A80},            // no records
        {"80E0001B06300004F0F000", 0x6A80},            // no such type
        {"80E00000063F001CF0F000", 0x6A84},            // a key file of 28 bytes: full
        {"80E0001706280004F0F000", 0x6A84},            // 65 of 64
        {"80E0001706280003F2F217", 0x9000},            // 64 of 64
        {"80E0001C06280001F0F000", 0x6A84},
        // Contents: the linear file holds its records, the variable file its
        // space less one byte.
        {"00B201B408", 0x9000, "0000000000000000"},
        {"00E200C8050102030405", 0x9000},
        {"00E200C80401020304", 0x6A84},
        {"00E200C803010203", 0x9000},
        {"00E200C00401020304", 0x9000},                // cyclic: the newest replaces
        {"00B201C400", 0x9000, "01020304"},
        // Access conditions: 0015 updated after an authentication only;
        // 0017 read after one only.
        {"00D6950001AA", 0x6982},
        {"00B0950001", 0x9000, "00"},
        {"00B0970001", 0x6982},
    });
    // DF01 has no key file: no key to authenticate with.
    EXPECT_EQ(card_.Authenticate(0x00, oracle::Hex(kMasterKey)).sw, 0x6A88);
}

TEST_F(WatchdataIssuingTest, DirectoryKeysAndConditionsWork)
{
    card_.Run({
        {"80E0DF010B380100F0F2D15600000501", 0x9000},
        {"80E00000063F001CF2F000", 0x9000},            // adding keys after an authentication
        {WriteKey("30", "00", "02", "33", kOtherKey).c_str(), 0x6982},
        {"80E0001706280008F2F217", 0x9000},
        {"00B0970001", 0x6982},
    });
    // No key yet: DF01's key file is empty.
    EXPECT_EQ(card_.Authenticate(0x00, oracle::Hex(kOtherKey)).sw, 0x6A88);
}

TEST(WatchdataResetInformationTest, BecomesTheAnswerToReset)
{
    IssuingCard card(NewCard(sim::CardFamily::Watchdata, "blank"));
    card.Run({
        {"80E02F01132D000CF0EF0000902955418693150001234567", 0x6A80},  // size not 13
        {"80E02F01132D000DF0EF0000902955418693150001234567", 0x9000},
        {"80E02F01132D000DF0EF0000902955418693150001234567", 0x6A89},
        {"00A40000022F01", 0x9000},
        {"00B000000D", 0x9000, "00902955418693150001234567"},
        {"00D6000001FF", 0x6982},
        {"80E0EF01062F000BF0F000", 0x9000},            // the purse
        {"00B000000B", 0x9000, "0000000000000000000000"},
        {"00D6000001FF", 0x6982},                      // changed by purse commands only
    });
    EXPECT_EQ(HexText::FromBytes(card.card.PowerOn()), "3B6D000000902955418693150001234567");
    EXPECT_EQ(card.card.Image().serial, "150001234567");
}

}  // namespace
