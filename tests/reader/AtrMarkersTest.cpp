// Card recognition by answer-to-reset markers: the first rule that matches
// decides, and no match means a memory card. Also the lookups of the tables
// keyed by the family found.
#include <string>

#include <gtest/gtest.h>

#include "card/ICCard.h"
#include "work/AtrMarkers.h"
#include "work/CardFamilyFacts.h"
#include "work/ResetInfoLayout.h"

namespace {

struct AtrCase {
    const char* atr;
    std::uint16_t cardType;  // 0: a memory card
    const char* version;
};

class AtrMarkersTest : public testing::TestWithParam<AtrCase> {};

TEST_P(AtrMarkersTest, IdentifiesTheDriverAndVersion)
{
    const AtrCase& c = GetParam();
    const auto match = AtrMarkers::Identify(c.atr);
    if (c.cardType == 0) {
        EXPECT_FALSE(match.has_value());
        return;
    }
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->cardType, c.cardType);
    EXPECT_EQ(match->version, c.version);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, AtrMarkersTest,
    testing::Values(
        AtrCase{"3B6D000000902955418693000000000001", kCardWatchdata, "2.9"},  // rule 1, 8693
        AtrCase{"3B6C5744000000000000000000", kCardWatchdata, "2.9"},          // rule 1, 5744
        AtrCase{"3B6D00000081BF10028649000000000005", kCardTecsun, "1.3"},     // rule 2
        AtrCase{"3B6D00008C00312E318643000000000003", kCardCret, "1.1"},       // rule 3
        AtrCase{"3B6D00009400312E328643000000000004", kCardCret, "1.2"},       // rule 3
        AtrCase{"3B600000", kCardCret, ""},                                    // rule 3, no version
        AtrCase{"3B6D00009400312E338643000000000004", kCardCret, ""},          // "1.3": none
        AtrCase{"3B6B0000BF10028649000000000006", kCardTecsun, "1.3"},         // rule 4
        AtrCase{"3B6B00001820018638000000000002", kCardMingwah, "1.5"},        // rule 5
        AtrCase{"92231091", 0, ""},                                           // memory card
        AtrCase{"", 0, ""},
        // "0081" is tried before "8643"; markers may straddle two bytes.
        AtrCase{"3B6D0000864300810000", kCardTecsun, "1.3"},
        AtrCase{"3B68643000", kCardCret, ""},
        // The Watchdata markers win over everything after them.
        AtrCase{"3B0081869386438638", kCardWatchdata, "2.9"}),
    [](const testing::TestParamInfo<AtrCase>& info) {
        return std::string("Atr_") + (*info.param.atr != '\0' ? info.param.atr : "Empty");
    });

TEST(ResetInfoLayoutTest, HasAPrefixForEveryFamilyAndKnownVersion)
{
    EXPECT_EQ(ResetInfoLayout::Prefix(kCardWatchdata, "2.9"), "00902955418693");
    EXPECT_EQ(ResetInfoLayout::Prefix(kCardCret, "1.1"), "8C00312E318643");
    EXPECT_EQ(ResetInfoLayout::Prefix(kCardCret, "1.2"), "9400312E328643");
    EXPECT_EQ(ResetInfoLayout::Prefix(kCardTecsun, "1.3"), "0081BF10028649");
    EXPECT_EQ(ResetInfoLayout::Prefix(kCardMingwah, "1.5"), "00811820018638");
    EXPECT_FALSE(ResetInfoLayout::Prefix(kCardCret, "").has_value());
    EXPECT_FALSE(ResetInfoLayout::Prefix(0x1234, "2.9").has_value());
}

TEST(CardFamilyFactsTest, FindsEachFamilyAndGivesAnyOtherCodeTheWatchdataFacts)
{
    for (const std::uint16_t type : {kCardWatchdata, kCardCret, kCardTecsun, kCardMingwah})
        EXPECT_EQ(CardFamilyFacts::Of(type).cardType, type);
    EXPECT_EQ(&CardFamilyFacts::Of(0x1234), &CardFamilyFacts::Of(kCardWatchdata));
}

}  // namespace
