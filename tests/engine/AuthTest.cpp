// External authentication (00 82, the 8-byte and the challenge-carrying
// forms) with its error counter and the security state it grants, the
// blank cards' initial keys, and the CRET transport-key commands 84 C6.
// Cryptograms come from OpenSSL directly (IssuingCard's oracle).

#include <gtest/gtest.h>

#include "CardFactory.h"
#include "CardImageJson.h"
#include "IssuingCard.h"
#include "OpenSslDes.h"
#include "text/HexText.h"

namespace {

const std::string kKey = "00112233445566778899AABBCCDDEEFF";
const std::string kOtherKey = "0123456789ABCDEFFEDCBA9876543210";
const std::string kWatchdataKey = "515A5654524B4D57504C48786E644753";  // "QZVTRKMWPLHxndGS"
const std::string kBlankKey = "5C2E8A1F70B4D36952A0E7C1B8F3640D";

sim::CardImage NewCard(sim::CardFamily family, const std::string& layout,
                       const sim::Bytes& initialKey = {})
{
    sim::NewCardOptions options;
    options.family = family;
    options.layout = layout;
    options.initialKey = initialKey;
    return sim::CardFactory::Create(options);
}

// The sample layout with an external-authentication key 00 of 3 tries in
// DF01 (granting state 2, which DF01's file 0017 needs for reading).
sim::CardImage SampleWithKey(sim::CardFamily family)
{
    sim::CardImage image = NewCard(family, "sample");
    sim::CardKey key;
    key.type = sim::KeyType::Exk;
    key.id = 0x00;
    key.usage = sim::AccessCondition(0xF0);
    key.change = sim::AccessCondition(0xF2);
    key.nextState = 2;
    key.maxTries = 3;
    key.triesLeft = 3;
    key.value = oracle::Hex(kKey);
    image.mf->Child(0xDF01)->KeyFile()->keys.push_back(key);
    return image;
}

class ExternalAuthenticationTest : public ::testing::TestWithParam<sim::CardFamily> {
protected:
    ExternalAuthenticationTest() : card_(SampleWithKey(GetParam()))
    {
        card_.Run({{"00A4000002DF01", 0x9000}});
    }

    IssuingCard card_;
};

TEST_P(ExternalAuthenticationTest, BothFormsGrantTheStateUntilTheDirectoryChangesOrReset)
{
    card_.Run({{"00B0970001", 0x6982}});
    ASSERT_EQ(card_.Authenticate(0x00, oracle::Hex(kKey)).sw, 0x9000);
    card_.Run({
        {"00B0970001", 0x9000, "00"},
        {"00A40000020015", 0x9000},                 // a file: the state stays
        {"00B0970001", 0x9000, "00"},
        {"00A40000023F00", 0x9000},
        {"00A4000002DF01", 0x9000},
        {"00B0970001", 0x6982},                     // another directory in between
    });
    ASSERT_EQ(card_.AuthenticateWithChallenge(0x00, oracle::Hex(kKey)).sw, 0x9000);
    card_.Run({{"00B0970001", 0x9000, "00"}});
    card_.PowerCycle();
    card_.Run({{"00A4000002DF01", 0x9000}, {"00B0970001", 0x6982}});
    ASSERT_EQ(card_.AuthenticateWithChallenge(0x80, oracle::Hex(kKey), 0x5A).sw, 0x9000);
    card_.Run({{"00B0970001", 0x9000, "00"}});
}

TEST_P(ExternalAuthenticationTest, WrongAnswersCountDownToBlocked)
{
    EXPECT_EQ(card_.Authenticate(0x00, oracle::Hex(kOtherKey)).sw, 0x63C2);
    EXPECT_EQ(card_.AuthenticateWithChallenge(0x00, oracle::Hex(kOtherKey)).sw, 0x63C1);
    // A right answer restores the counter.
    ASSERT_EQ(card_.Authenticate(0x00, oracle::Hex(kKey)).sw, 0x9000);
    EXPECT_EQ(card_.Authenticate(0x00, oracle::Hex(kOtherKey)).sw, 0x63C2);
    EXPECT_EQ(card_.Authenticate(0x00, oracle::Hex(kOtherKey)).sw, 0x63C1);
    EXPECT_EQ(card_.Authenticate(0x00, oracle::Hex(kOtherKey)).sw, 0x63C0);
    card_.PowerCycle();
    card_.Run({{"00A4000002DF01", 0x9000}, {"0084000008", 0x9000, nullptr, 8}});
    // Blocked, even for the right key; and nothing changes.
    const std::string before = card_.Snapshot();
    EXPECT_EQ(card_.Authenticate(0x00, oracle::Hex(kKey)).sw, 0x6983);
    EXPECT_EQ(card_.Snapshot(), before);
    card_.Run({{"00B0970001", 0x6982}});
}

TEST_P(ExternalAuthenticationTest, ChallengeIsNeededAndUsedUp)
{
    const sim::Bytes random = card_.Challenge(0x00, 0x84, 8);
    const sim::Bytes transient = OpenSslDes::Encrypt(oracle::Hex(kKey), random);
    const std::string answer = "0082000010" +
                               HexText::FromBytes(OpenSslDes::Encrypt(transient, random)) +
                               HexText::FromBytes(random);
    card_.Run({
        {"00820100080000000000000000", 0x6A86},
        {"0082000009000000000000000000", 0x6700},
        {"00820005080000000000000000", 0x6A88},     // no key 05
        {answer.c_str(), 0x9000},
        {answer.c_str(), 0x6985},                   // the challenge is used up
    });
    card_.PowerCycle();
    card_.Run({{"00A4000002DF01", 0x9000}, {answer.c_str(), 0x6985}});
    // An answer to another challenge than the card's is wrong.
    card_.Challenge(0x00, 0x84, 8);
    card_.Run({{answer.c_str(), 0x63C2}});
}

INSTANTIATE_TEST_SUITE_P(UserCards, ExternalAuthenticationTest,
                         ::testing::Values(sim::CardFamily::Watchdata, sim::CardFamily::Mingwah,
                                           sim::CardFamily::Cret11, sim::CardFamily::Tecsun8649),
                         [](const auto& info) {
                             return std::string(sim::CardFamilies::Name(info.param));
                         });

// Blank cards answer key 00 with their family's initial key (a Mingwah card
// with the one given when it was made) until their MF holds a key 00.
TEST(InitialKeyTest, EachFamilysBlankCardAnswersItsKey)
{
    struct Case {
        sim::CardFamily family;
        std::string key;
        sim::Bytes given;
    };
    const std::vector<Case> cases{
        {sim::CardFamily::Watchdata, kWatchdataKey, {}},
        {sim::CardFamily::Cret12, kBlankKey, {}},
        {sim::CardFamily::Tecsun0081, kBlankKey, {}},
        {sim::CardFamily::Mingwah, kOtherKey, oracle::Hex(kOtherKey)},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(sim::CardFamilies::Name(each.family)));
        IssuingCard card(NewCard(each.family, "blank", each.given));
        EXPECT_EQ(card.Authenticate(0x00, oracle::Hex(kKey)).sw, 0x6300);  // not counted
        EXPECT_EQ(card.Authenticate(0x00, oracle::Hex(each.key)).sw, 0x9000);
        EXPECT_EQ(card.AuthenticateWithChallenge(0x00, oracle::Hex(each.key)).sw, 0x9000);
        EXPECT_EQ(card.Authenticate(0x01, oracle::Hex(each.key)).sw, 0x6A88);
    }
    IssuingCard mingwah(NewCard(sim::CardFamily::Mingwah, "blank"));
    EXPECT_EQ(mingwah.Authenticate(0x00, oracle::Hex(kOtherKey)).sw, 0x6A88);
}

TEST(InitialKeyTest, OnlyUserCardsTakeOneOfSixteenBytes)
{
    EXPECT_THROW(NewCard(sim::CardFamily::Psam, "mf", oracle::Hex(kKey)), sim::ImageError);
    EXPECT_THROW(NewCard(sim::CardFamily::Mingwah, "mf", oracle::Hex("0011")), sim::ImageError);
}

// CRET: 84 C6 00 00 replaces the transport key under the fixed initial key,
// 84 C6 01 00 proves it; both under a session key from the 80 CC challenge.
TEST(CretTransportKeyTest, ReplacedAndCheckedUnderItself)
{
    IssuingCard card(NewCard(sim::CardFamily::Cret11, "blank"));
    const sim::Bytes blank = oracle::Hex(kBlankKey);
    const sim::Bytes key = oracle::Hex(kKey);

    sim::Response check = card.CretTransportKey(0x01, blank, blank);
    EXPECT_EQ(check.sw, 0x9000);
    EXPECT_EQ(check.data, card.cretAnswer);
    std::string before = card.Snapshot();
    EXPECT_EQ(card.CretTransportKey(0x00, blank, key, true).sw, 0x6988);
    EXPECT_EQ(card.CretTransportKey(0x00, key, key).sw, 0x6988);     // not under the transport key
    EXPECT_EQ(card.Snapshot(), before);

    const sim::Response replaced = card.CretTransportKey(0x00, blank, key);
    EXPECT_EQ(replaced.sw, 0x9000);
    EXPECT_EQ(replaced.data, card.cretAnswer);
    EXPECT_NE(card.Snapshot().find("\"initial_key\":\"" + kKey + "\""), std::string::npos);

    before = card.Snapshot();
    EXPECT_EQ(card.CretTransportKey(0x01, blank, blank).sw, 0x6988);
    EXPECT_EQ(card.CretTransportKey(0x01, key, key, true).sw, 0x6988);
    EXPECT_EQ(card.CretTransportKey(0x01, key, oracle::Hex(kOtherKey)).sw, 0x6982);
    EXPECT_EQ(card.CretTransportKey(0x01, key, key).sw, 0x9000);
    EXPECT_EQ(card.Snapshot(), before);

    const std::string zeros(56, '0');
    const std::string replace = "84C600001C" + zeros + "04";
    const std::string badP1 = "84C602001C" + zeros + "04";
    card.Run({
        {replace.c_str(), 0x6984},                  // no 80 CC challenge
        {"80CC000008", 0x6700},
        {badP1.c_str(), 0x6A86},
    });
}

TEST(CardInitialisationTest, EveryUserCardRefusesItWithoutAnErase)
{
    for (sim::CardFamily family : {sim::CardFamily::Watchdata, sim::CardFamily::Mingwah,
                                   sim::CardFamily::Cret12, sim::CardFamily::Tecsun0081}) {
        SCOPED_TRACE(std::string(sim::CardFamilies::Name(family)));
        IssuingCard card(NewCard(family, "sample"));
        card.Run({{"BFC800000F", 0x6985}, {"BFC900000F", 0x6D00}});
    }
    IssuingCard psam(NewCard(sim::CardFamily::Psam, "mf"));
    // The PSAM knows class BF (its key set-up BF DE), not this instruction.
    psam.Run({{"BFC800000F", 0x6D00}});
}

}  // namespace
