// Issuing Mingwah, TECSUN and CRET cards from blank with the commands their
// COS libraries and the library build: erase and initialisation, the MF,
// the reset information, key files and master keys, directories and
// elementary files within their room, finishing (Mingwah), the transport
// key and protected key installation (CRET). Every refusal must leave the
// image byte-identical (checked by IssuingCard::Run).

#include <gtest/gtest.h>

#include "CardFactory.h"
#include "IssuingCard.h"
#include "text/HexText.h"

namespace {

const std::string kMasterKey = "11223344556677888877665544332211";
const std::string kOtherKey = "0123456789ABCDEFFEDCBA9876543210";
const std::string kBlankKey = "5C2E8A1F70B4D36952A0E7C1B8F3640D";
const std::string kPayName = "315041592E5359532E4444463031";  // "1PAY.SYS.DDF01"

sim::CardImage Blank(sim::CardFamily family, const std::string& initialKey = "")
{
    sim::NewCardOptions options;
    options.family = family;
    options.layout = "blank";
    options.initialKey = initialKey.empty() ? sim::Bytes{} : oracle::Hex(initialKey);
    return sim::CardFactory::Create(options);
}

std::string Cmd(std::initializer_list<std::string> parts)
{
    std::string out;
    for (const std::string& part : parts) {
        out += part;
    }
    return out;
}

TEST(MingwahIssuingTest, DirectoriesAreFreeUntilFinished)
{
    IssuingCard card(Blank(sim::CardFamily::Mingwah, kOtherKey));
    ASSERT_EQ(card.Authenticate(0x00, oracle::Hex(kOtherKey)).sw, 0x9000);
    const std::string mf = Cmd({"80E0000014", "3F00", "7000", "2F2F", kPayName});
    const std::string masterKey = Cmd({"80D4010017", "300F2F02000088", kMasterKey});
    const std::string resetInfo = Cmd({"80E0020015", "2F01", "2D000D0FF000",
                                       "00811820018638000000000009"});
    card.Run({
        {"800E000000", 0x9000},                        // blank: nothing to erase
        {"BFC800000F", 0x9000, "000000000002000000000000000000"},
        {mf.c_str(), 0x9000},
        {mf.c_str(), 0x6A89},
        {resetInfo.c_str(), 0x9000},
        {"80E002000800003F07190F0000", 0x9000},        // key file of 7 keys
        {"80E002000800013F07180F0000", 0x6A80},        // keys of another size
        {masterKey.c_str(), 0x9000},
        {"80E001000DDF0102" "07002F2F" "D15600000501", 0x9000},
        {"80E001000DDF0203" "07002F2F" "D15600000502", 0x6A80},  // kind 03
        {"80E00200080015280700" "0F2F15", 0x9000},      // fills DF01's 0700 bytes
        {"80E00200080016280001" "0F0F00", 0x6A84},
        {"80E00200080015280001" "0F0F00", 0x6A89},
        {"80E00200080019" "2C000B" "0F0F00", 0x6A80},  // no room beside the header
        {"00D6950001AA", 0x6982},                      // update condition 2F
        {"80E0010102DF01", 0x9000},
        {"80E00200080016280001" "0F0F00", 0x6982},      // finished: condition 2F
        {"80E0000102DF01", 0x6A82},                    // DF01 is not the MF
        {"80E0010202DF01", 0x6A86},
        {"00A40000023F00", 0x9000},
    });
    ASSERT_EQ(card.Authenticate(0x00, oracle::Hex(kMasterKey)).sw, 0x9000);
    card.Run({
        {"80E00001023F00", 0x9000},
        {"80E00200080005280010" "0F0F00", 0x9000},      // after an authentication
    });
    card.PowerCycle();
    EXPECT_EQ(HexText::FromBytes(card.card.Image().atr), "3B6B00001820018638000000000009");
    card.Run({{masterKey.c_str(), 0x6982}, {"800E000000", 0x6982}});
    ASSERT_EQ(card.Authenticate(0x00, oracle::Hex(kMasterKey)).sw, 0x9000);
    card.Run({{"800E000000", 0x9000}, {"00A40000023F00", 0x6A82}});
    EXPECT_EQ(card.Authenticate(0x00, oracle::Hex(kOtherKey)).sw, 0x9000);
}

TEST(TecsunIssuingTest, DirectoriesTakeTheCardsMemoryAndFilesTheirDirectorys)
{
    IssuingCard card(Blank(sim::CardFamily::Tecsun0081));
    ASSERT_EQ(card.AuthenticateWithChallenge(0x00, oracle::Hex(kBlankKey)).sw, 0x9000);
    const std::string mf = Cmd({"80E03F0013", "380800F0F2", kPayName});
    const std::string masterKey = "80D4010013000000" + kMasterKey;
    const std::string updateRecord = "00DC01B414" + std::string(40, '0');
    card.Run({
        {"800E000000", 0x9000},
        {"BFC800000F", 0x9000, nullptr, 15},
        {mf.c_str(), 0x9000},
        {mf.c_str(), 0x6A89},
        {"80E02F01142D000D03F0EF00" "0081BF10028649000000000005", 0x9000},
        {"80E00001073F00B600F00000", 0x9000},          // key file of 7 keys
        {"80E00002073F00B600F00000", 0x6A89},          // a second one
        {"80D4010013000100" "11223344556677888877665544332211", 0x6A80},
        {masterKey.c_str(), 0x9000},
        {"80E0DF010B380600F0F2D15600000501", 0x9000},
        {"80E00016072A140A02F0F216", 0x9000},          // linear, 10 x 20 bytes: 200
        {"80E000150728053802F0F215", 0x9000},          // binary 1336: 1536 of 0600
        {"80E000170728000100F0F000", 0x6A84},
        {"80E000180728000105F0F000", 0x6A80},          // access mode 5
        {"00B201B414", 0x9000, nullptr, 20},           // mode 2: read F0
        {updateRecord.c_str(), 0x6982},               // mode 2: update F2
        {"00A40000023F00", 0x9000},
        {"80E0DF020B380600F0F2D15600000502", 0x9000},  // not from the MF's 0800
        {"80E00019072C000600F0F019", 0x9000},          // variable: 6 bytes
        {"00E200C8050102030405", 0x9000},              // 5 + 1
        {"00E200C80101", 0x6A84},
        {"00A40000023F00", 0x9000},
        {"80E0DF030B38F000F0F2D15600000503", 0x6A84},  // beyond the card's memory
    });
    card.PowerCycle();
    EXPECT_EQ(HexText::FromBytes(card.card.Image().atr), "3B6D00000081BF10028649000000000005");
    card.Run({{"800E000000", 0x6982}, {masterKey.c_str(), 0x6982}});
    EXPECT_EQ(card.AuthenticateWithChallenge(0x00, oracle::Hex(kOtherKey)).sw, 0x6300);
    ASSERT_EQ(card.AuthenticateWithChallenge(0x00, oracle::Hex(kMasterKey)).sw, 0x9000);
    card.Run({{"800E000000", 0x9000}, {"00A40000023F00", 0x6A82}});
    EXPECT_EQ(card.AuthenticateWithChallenge(0x00, oracle::Hex(kBlankKey)).sw, 0x9000);
}

// B: identifier, type, usage, change, next state, version, counter.
const std::string kMasterAttributes = "1F30F0F0020088";

TEST(CretIssuingTest, IssuerStateTransportKeyAndProtectedKeys)
{
    IssuingCard card(Blank(sim::CardFamily::Cret11));
    const sim::Bytes blank = oracle::Hex(kBlankKey);
    const sim::Bytes master = oracle::Hex(kMasterKey);
    const std::string ff16 = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
    const std::string mf = Cmd({"80E03F0019", "00001D1FFFFFFFFFFF", ff16});
    const std::string df01 = Cmd({"80E0DF0119", "02001D1FFFFF8206FF", "D15600000501",
                                  "FFFFFFFFFFFFFFFFFFFF"});
    const std::string df02 = Cmd({"80E0DF0219", "0200021FFFFF8206FF", "D15600000502",
                                  "FFFFFFFFFFFFFFFFFFFF"});
    card.Run({{"800E000000", 0x6982}, {mf.c_str(), 0x6982}});
    ASSERT_EQ(card.CretTransportKey(0x01, blank, blank).sw, 0x9000);
    card.Run({
        {"800E000000", 0x9000},
        {"BFC800000F", 0x9000, nullptr, 15},
        {Cmd({"80E03F0019", "00001D1EFFFFFFFFFF", ff16}).c_str(), 0x6A80},  // master key 1E
        {mf.c_str(), 0x9000},
        {"80E00000023F07", 0x9000},                    // key file of 7 keys
        {"80E00001023F07", 0x6A89},
    });
    ASSERT_EQ(card.CretTransportKey(0x00, blank, master).sw, 0x9000);
    EXPECT_EQ(card.CretTransportKey(0x00, blank, master).sw, 0x6988);  // TK is now the master key
    const std::string before = card.Snapshot();
    EXPECT_EQ(card.CretInstallKey(master, oracle::Hex(kMasterAttributes), master, true).sw, 0x6988);
    EXPECT_EQ(card.CretInstallKey(blank, oracle::Hex(kMasterAttributes), master).sw, 0x6988);
    EXPECT_EQ(card.Snapshot(), before);
    ASSERT_EQ(card.CretInstallKey(master, oracle::Hex(kMasterAttributes), master).sw, 0x9000);
    const std::string noChallenge = "84D401001C" + std::string(56, '0');
    card.Run({{noChallenge.c_str(), 0x6984}});
    EXPECT_EQ(card.AuthenticateWithChallenge(0x9F, master).sw, 0x9000);  // key 1F of the MF
    card.Run({
        {"80E02F020C3A03123456FFFFFFFFFF3306", 0x9000},  // PIN of 3 tries, state 6
        {"80E02F020C3A03123456FFFFFFFFFF3306", 0x6A89},
        {"80E02F020C3A03123456FFFFFFFFFF3406", 0x6A80},  // more tries left than the limit
        {"80E02F030C3A03123456FF00FFFFFF0306", 0x6A80},  // not padded with FF
        {"0020000503123457", 0x63C2},                     // whatever P2 says
        {"0020000003123456", 0x9000},
        {"80E02F010F2D01" "8C00312E318643000000000003", 0x9000},
        {df01.c_str(), 0x9000},
        {"80E000160B060144F0F2010016000A20", 0x9000},    // linear 10 x 32 + 4
        {"80E000170B060145F0F2010017000A20", 0x6A80},
        {"00A40000023F00", 0x9000},
        {df02.c_str(), 0x9000},                          // room for 2 files
        {"80E000150B080010F0F0010015000010", 0x9000},
        {"80E000160B080010F0F0010000000010", 0x9000},
        {"80E000170B080010F0F0010000000010", 0x6A84},
    });
    // The operating system's own attribute bytes are kept: DF01's b1 to b5,
    // the linear file's key identifier, fourth access byte and user-key flag.
    const sim::CardFile* df = card.card.Image().mf->Child(0xDF01);
    ASSERT_NE(df, nullptr);
    EXPECT_EQ(HexText::FromBytes(df->attributes), "FFFF8206FF");
    EXPECT_EQ(HexText::FromBytes(df->Child(0x0016)->attributes), "010000");
    card.PowerCycle();
    EXPECT_EQ(HexText::FromBytes(card.card.Image().atr), "3B6D00008C00312E318643000000000003");
    card.Run({{"800E000000", 0x6982}});
    ASSERT_EQ(card.CretTransportKey(0x01, master, master).sw, 0x9000);
    card.Run({{"800E000000", 0x9000}, {"00A40000023F00", 0x6A82}});
    EXPECT_EQ(card.CretTransportKey(0x01, blank, blank).sw, 0x9000);  // TK back to the initial key
}

TEST(CretIssuingTest, Cos12DirectoriesHoldKeysAndBytes)
{
    IssuingCard card(Blank(sim::CardFamily::Cret12));
    const sim::Bytes blank = oracle::Hex(kBlankKey);
    const sim::Bytes master = oracle::Hex(kMasterKey);
    ASSERT_EQ(card.CretTransportKey(0x01, blank, blank).sw, 0x9000);
    card.Run({
        {Cmd({"80E03F0019", "0000331FFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"}).c_str(), 0x9000},  // 51 bytes
        {"80E02F010F2D01" "9400312E328643000000000004", 0x9000},  // 13
    });
    ASSERT_EQ(card.CretTransportKey(0x00, blank, master).sw, 0x9000);
    ASSERT_EQ(card.CretInstallKey(master, oracle::Hex(kMasterAttributes), master).sw, 0x9000);
    card.Run({
        {"80E000150B080027F0F0010015000027", 0x6A84},    // 13 + 39 of 51
        {"80E000150B080026F0F0010015000026", 0x9000},
    });
}

}  // namespace
