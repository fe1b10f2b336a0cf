// Card drivers whose libraries cannot be found build nothing and say so:
// the driver path names an empty folder before any stand-in is loaded in
// this process, and nothing else on the search path holds them. Steps that
// need no command still build the empty string.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BuilderCase.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "card/CRICCard.h"
#include "card/MWICCard.h"
#include "card/TEICCard.h"
#include "card/WDICCard.h"

namespace {

constexpr const char* kKey16 = "00112233445566778899AABBCCDDEEFF";
// Forty-eight hex digits passed as the eighth WriteKeyCmd argument, used only by the CRICCard key
// cases.
constexpr const char* kMasterKey = "00112233445566778899AABBCCDDEEFF0123456789ABCDEF";
// Access string for the CRICCard binary-file case only; the other drivers' file cases pass null.
constexpr const char* kAccess = "F0F1020000112233445566778899AABBCCDDEEFF";
// Left empty: Check treats a case with no expected value as a refusal.
const std::optional<std::string> kRefused;

// A builder call on a driver made for the call.
template <typename Card>
std::function<int(char*)> On(std::function<int(Card&, char*)> call)
{
    // The driver is made only when the returned function runs, which happens inside a test after
    // the fixture has pointed SICARD_DRIVER_PATH at the empty folder, and each call gets a new
    // driver with no state left by an earlier case.
    return [call](char* out) {
        Card card;
        return call(card, out);
    };
}

// A builder call on a CRET driver of a COS version.
std::function<int(char*)> OnCret(const char* version, std::function<int(CRICCard&, char*)> call)
{
    // COSVersion is set before the call because the outcome depends on it: the key file case is
    // refused under 1.1 but expects 00 under 1.2.
    return [version, call](char* out) {
        CRICCard card;
        std::strcpy(card.COSVersion, version);
        return call(card, out);
    };
}

// Every builder call of the drivers checked with no library reachable, the
// family first in each name: a refusal that writes nothing, or what a step
// builds on its own ("00" for a step that needs no command).
std::vector<BuilderCase> Cases()
{
    using WD = WDICCard&;
    using MW = MWICCard&;
    using TE = TEICCard&;
    using CR = CRICCard&;
    // Check picks a family's rows by the name beginning with the family word and a space, so each
    // name must keep that prefix; finishing or skipped steps expect strings, and everything else
    // expects no value.
    return {
        {"Watchdata erase", On<WDICCard>([](WD c, char* o) { return c.DelCardCmd(o); }), kRefused},
        {"Watchdata directory", On<WDICCard>([](WD c, char* o) {
             return c.CreateDFCmd(2, "DF01", "D15600000590", 0x800, o);
         }),
         kRefused},
        {"Watchdata key file", On<WDICCard>([](WD c, char* o) {
             return c.CreateEFCmd("KEY", "0007", "0000", 0, nullptr, 0, 0, nullptr, o);
         }),
         kRefused},
        {"Watchdata external key", On<WDICCard>([](WD c, char* o) {
             return c.WriteKeyCmd(16, "EXK", "00", 0, 8, kKey16, 0, nullptr, o);
         }),
         kRefused},
        {"Watchdata internal key", On<WDICCard>([](WD c, char* o) {
             return c.WriteKeyCmd(16, "IRK", "01", 3, 5, kKey16, 0, nullptr, o);
         }),
         kRefused},
        {"Watchdata reset information", On<WDICCard>([](WD c, char* o) {
             return c.CreateResetCmd("00902955418693111111111111", o);
         }),
         kRefused},
        {"Watchdata end", On<WDICCard>([](WD c, char* o) { return c.CreateEDCmd(o); }), kRefused},
        {"Watchdata master file",
         On<WDICCard>([](WD c, char* o) { return c.CreateDFCmd(0, "3F00", "A0", 0x33, o); }), "00"},
        {"Watchdata unblocking key", On<WDICCard>([](WD c, char* o) {
             // Mode 1 on this key expects 00, whereas the external and internal key calls with
             // mode 0 are refused.
             return c.WriteKeyCmd(16, "PUK", "00", 1, 5, kKey16, 1, nullptr, o);
         }),
         "00"},

        {"Mingwah erase", On<MWICCard>([](MW c, char* o) { return c.DelCardCmd(o); }), kRefused},
        {"Mingwah master file",
         On<MWICCard>([](MW c, char* o) { return c.CreateDFCmd(0, "3F00", "A0", 0, o); }),
         kRefused},
        {"Mingwah directory",
         On<MWICCard>([](MW c, char* o) { return c.CreateDFCmd(2, "DF01", "A0", 0, o); }),
         kRefused},
        {"Mingwah binary file", On<MWICCard>([](MW c, char* o) {
             return c.CreateEFCmd("BIN", "0020", "0015", 0, nullptr, 0, 0, nullptr, o);
         }),
         kRefused},
        {"Mingwah external key", On<MWICCard>([](MW c, char* o) {
             return c.WriteKeyCmd(16, "EXK", "00", 0, 8, kKey16, 0, nullptr, o);
         }),
         kRefused},
        {"Mingwah reset information", On<MWICCard>([](MW c, char* o) {
             return c.CreateResetCmd("00811820018638111111111111", o);
         }),
         kRefused},
        {"Mingwah end", On<MWICCard>([](MW c, char* o) { return c.CreateEDCmd(o); }), kRefused},
        {"Mingwah directory end",
         On<MWICCard>([](MW c, char* o) { return c.CreateDFCmd(12, "DF01", nullptr, 0, o); }),
         "020700A4000002DF010780E0010102DF01"},
        {"Mingwah key of the second pass", On<MWICCard>([](MW c, char* o) {
             // Identifier 01 with mode 1 is a skipped step and expects 00, while the same key type
             // under 00 with mode 0 is refused.
             return c.WriteKeyCmd(16, "EXK", "01", 0, 8, kKey16, 1, nullptr, o);
         }),
         "00"},

        {"Tecsun erase", On<TEICCard>([](TE c, char* o) { return c.DelCardCmd(o); }), kRefused},
        {"Tecsun master file",
         On<TEICCard>([](TE c, char* o) { return c.CreateDFCmd(0, "3F00", "A0", 0, o); }),
         kRefused},
        {"Tecsun key file", On<TEICCard>([](TE c, char* o) {
             return c.CreateEFCmd("KEY", "0007", "0001", 0, nullptr, 0, 0, nullptr, o);
         }),
         kRefused},
        {"Tecsun purchase key", On<TEICCard>([](TE c, char* o) {
             return c.WriteKeyCmd(16, "DPK", "01", 1, 0, kKey16, 1, nullptr, o);
         }),
         kRefused},
        {"Tecsun reset information", On<TEICCard>([](TE c, char* o) {
             return c.CreateResetCmd("0081BF10028649111111111111", o);
         }),
         kRefused},
        {"Tecsun end", On<TEICCard>([](TE c, char* o) { return c.CreateEDCmd(o); }), kRefused},
        {"Tecsun master file end",
         On<TEICCard>([](TE c, char* o) { return c.CreateDFCmd(10, "3F00", nullptr, 0, o); }),
         "00"},

        {"Cret erase", OnCret("1.1", [](CR c, char* o) { return c.DelCardCmd(o); }), kRefused},
        {"Cret master file",
         OnCret("1.1", [](CR c, char* o) { return c.CreateDFCmd(0, "3F00", "A0", 0, o); }),
         kRefused},
        {"Cret binary file", OnCret("1.1", [](CR c, char* o) {
             return c.CreateEFCmd("BIN", "0020", "0015", 0, nullptr, 0, 0, kAccess, o);
         }),
         kRefused},
        {"Cret key file", OnCret("1.1", [](CR c, char* o) {
             return c.CreateEFCmd("KEY", "0007", "0000", 0, nullptr, 0, 0, nullptr, o);
         }),
         kRefused},
        {"Cret external key", OnCret("1.1", [](CR c, char* o) {
             return c.WriteKeyCmd(16, "EXK", "00", 0, 8, kKey16, 0, kMasterKey, o);
         }),
         kRefused},
        {"Cret PIN", OnCret("1.1", [](CR c, char* o) {
             return c.WriteKeyCmd(3, "PIN", "00", 0, 3, "123456", 1, nullptr, o);
         }),
         kRefused},
        {"Cret reset information", OnCret("1.1", [](CR c, char* o) {
             return c.CreateResetCmd("8C00312E318643111111111111", o);
         }),
         kRefused},
        {"Cret end", OnCret("1.1", [](CR c, char* o) { return c.CreateEDCmd(o); }), kRefused},
        {"Cret directory end",
         OnCret("1.1", [](CR c, char* o) { return c.CreateDFCmd(12, "DF01", "A0", 0, o); }),
         "00"},
        {"Cret key of the second pass", OnCret("1.1", [](CR c, char* o) {
             // A DTK key with mode 0 expects 00 here even though it gets kMasterKey, unlike the
             // external key and PIN calls above.
             return c.WriteKeyCmd(16, "DTK", "01", 1, 0, kKey16, 0, kMasterKey, o);
         }),
         "00"},
        {"Cret 1.2 key file", OnCret("1.2", [](CR c, char* o) {
             // Same call as the 1.1 key file case above, but version 1.2 turns the refusal into
             // 00.
             return c.CreateEFCmd("KEY", "0007", "0000", 0, nullptr, 0, 0, nullptr, o);
         }),
         "00"},
    };
}

// Filters for Check: only cases with no expected value, only cases with one, or both.
enum class Rows { Refused, Built, All };

// The stand-ins' folder is empty for each test: set before its drivers are
// made.
class MissingLibraries : public testing::Test {
protected:
    // Checks the cases of a family.
    static void Check(const std::string& family, Rows rows)
    {
        // Counting the cases run makes a misspelt family, or a filter that leaves nothing, fail
        // the test instead of passing with no checks.
        int checked = 0;
        for (const BuilderCase& c : Cases()) {
            const bool refused = !c.expected.has_value();
            // rfind from position 0 can only match at the start, so this is a prefix test on the
            // family plus a space.
            if (c.name.rfind(family + " ", 0) != 0 || (rows == Rows::Refused && !refused) ||
                (rows == Rows::Built && refused))
                continue;
            // Any failure Check reports carries the case name.
            SCOPED_TRACE(c.name);
            c.Check();
            ++checked;
        }
        EXPECT_GT(checked, 0) << "no case of " << family;
    }

    // Members are built in declaration order, so the folder exists before ScopedEnv points
    // SICARD_DRIVER_PATH at it; both are made afresh for each test.
    TempDir empty;
    ScopedEnv path{"SICARD_DRIVER_PATH", empty.Path().string()};
};

// The suite of the drivers over the COS libraries of the other makers.
using CosDriversMissingLibraries = MissingLibraries;

// Constructing a WDICCard with nothing to find leaves these four function pointers null.
TEST_F(MissingLibraries, GenericBuildersAreAbsent)
{
    WDICCard card;
    EXPECT_EQ(card.Get_Rand, nullptr);
    EXPECT_EQ(card.Select_File, nullptr);
    EXPECT_EQ(card.Read_Bina, nullptr);
    EXPECT_EQ(card.Get_StartDay, nullptr);
}

// Rows::Refused keeps only the WDICCard cases with no expected value.
TEST_F(MissingLibraries, IssuingBuildersReportNonZeroAndWriteNothing)
{
    Check("Watchdata", Rows::Refused);
}

// Rows::Built keeps the two WDICCard cases that expect 00.
TEST_F(MissingLibraries, StepsThatNeedNoCommandStillBuildTheEmptyString)
{
    Check("Watchdata", Rows::Built);
}

// Select_File stays null, yet the directory end case still builds the same two-part DF01 string
// that MWICCardTest expects with its library reachable.
TEST_F(CosDriversMissingLibraries, MingwahBuildsOnlyWhatItComposesItself)
{
    EXPECT_EQ(MWICCard().Select_File, nullptr);
    Check("Mingwah", Rows::All);
}

// Only the master file end, with kind 10, expects a string, and that string is 00.
TEST_F(CosDriversMissingLibraries, TecsunBuildsNothingButTheFinishingSteps)
{
    Check("Tecsun", Rows::All);
}

TEST_F(CosDriversMissingLibraries, CretBuildsNothingWithoutItsLibraryOrThePrimitives)
{
    Check("Cret", Rows::All);
}

}  // namespace
