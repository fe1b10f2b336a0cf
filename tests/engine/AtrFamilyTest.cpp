// The answers to reset of the card families against the hosts' marker
// rules (first match wins: 5744/8693 Watchdata, 0081 TECSUN, 8643/3B600000
// CRET with 312E31/312E32 for its version, 8649 TECSUN, 8638 Mingwah,
// otherwise a memory card).

#include <gtest/gtest.h>

#include "CardFamily.h"
#include "text/HexText.h"

namespace {

sim::AtrReading ReadHex(const std::string& hex)
{
    return sim::CardFamilies::Read(HexText::ToBytes(hex).value());
}

TEST(AtrFamilyTest, EachFamilyReadsAsItself)
{
    const struct {
        sim::CardFamily family;
        sim::AtrReading reading;
        const char* marker;
    } cases[] = {
        {sim::CardFamily::Watchdata, {"WD", "2.9"}, "8693"},
        {sim::CardFamily::Mingwah, {"MW", "1.5"}, "8638"},
        {sim::CardFamily::Cret11, {"CR", "1.1"}, "312E31"},
        {sim::CardFamily::Cret12, {"CR", "1.2"}, "312E32"},
        {sim::CardFamily::Tecsun0081, {"TE", "1.3"}, "0081"},
        {sim::CardFamily::Tecsun8649, {"TE", "1.3"}, "8649"},
        {sim::CardFamily::Memory, {"", ""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(sim::CardFamilies::Name(c.family)));
        const auto atr =
            sim::CardFamilies::DefaultAtr(c.family, sim::CardFamilies::DefaultSerial(c.family));
        ASSERT_TRUE(atr.has_value());
        EXPECT_EQ(sim::CardFamilies::Read(*atr), c.reading);
        EXPECT_NE(HexText::FromBytes(*atr).find(c.marker), std::string::npos);
    }
    // The TECSUN 8649 card must not carry 0081, the Mingwah card no marker
    // of an earlier rule.
    const auto tecsun = sim::CardFamilies::DefaultAtr(sim::CardFamily::Tecsun8649, "000000000006");
    EXPECT_EQ(HexText::FromBytes(*tecsun).find("0081"), std::string::npos);
}

TEST(AtrFamilyTest, FirstMatchingRuleDecides)
{
    EXPECT_EQ(ReadHex("3B02864300810000"), (sim::AtrReading{"TE", "1.3"}));   // 0081 before 8643
    EXPECT_EQ(ReadHex("3B600000"), (sim::AtrReading{"CR", ""}));             // no version text
    EXPECT_EQ(ReadHex("3B0257443B600000"), (sim::AtrReading{"WD", "2.9"}));
    EXPECT_EQ(ReadHex("3B08612E31"), (sim::AtrReading{"", ""}));            // version text alone
    EXPECT_EQ(ReadHex("3B0386490086"), (sim::AtrReading{"TE", "1.3"}));
    EXPECT_EQ(ReadHex("3B0518638643"), (sim::AtrReading{"CR", ""}));
    EXPECT_EQ(ReadHex("92231091"), (sim::AtrReading{"", ""}));
    EXPECT_EQ(ReadHex("3B0308638601"), (sim::AtrReading{"MW", "1.5"}));     // straddles bytes
}

TEST(AtrFamilyTest, RefusesSerialsThatBreakTheMarkers)
{
    // 38 then 64 3x would put 8643 (CRET) into a Mingwah answer.
    EXPECT_FALSE(sim::CardFamilies::DefaultAtr(sim::CardFamily::Mingwah, "643000000000"));
    EXPECT_FALSE(sim::CardFamilies::DefaultAtr(sim::CardFamily::Cret12, "000000005744"));
    EXPECT_FALSE(sim::CardFamilies::DefaultAtr(sim::CardFamily::Watchdata, "12345678901"));
    EXPECT_FALSE(sim::CardFamilies::DefaultAtr(sim::CardFamily::Watchdata, "12345678901G"));
    EXPECT_TRUE(sim::CardFamilies::DefaultAtr(sim::CardFamily::Mingwah, "123456789ABC"));
}

}  // namespace
