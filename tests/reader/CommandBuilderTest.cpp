// The command strings the library composes at run time: the count and each
// APDU's length, and Lc where asked, come out right, the string parses back
// to the APDUs that were added, and anything that cannot be written whole
// gives the empty text that no reader sends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "reader/CommandBuilder.h"
#include "reader/CommandString.h"

namespace {

using Adding = std::function<void(CommandBuilder&)>;

// One case whose additions compose a valid string: `what` labels the case, `add` runs on a fresh
// builder, `text` is the exact string `Text()` must give and `apdus` lists, in order, what `Parse`
// must find in it.
struct Built {
    const char* what;
    Adding add;
    std::string text;                // the whole command string
    std::vector<std::string> apdus;  // what Parse finds in it
};

// One case whose additions must spoil the whole string; it carries no expected text because the
// expected text is the empty one.
struct Refused {
    const char* what;
    Adding add;
};

// Printing only the label keeps gtest's parameter output readable, since the `std::function`
// inside a case has no useful printed form.
void PrintTo(const Built& c, std::ostream* out) { *out << c.what; }
void PrintTo(const Refused& c, std::ostream* out) { *out << c.what; }

// Gives two 'A' digits per byte, so `Digits(255)` is 510 characters describing 255 bytes of 0xAA.
std::string Digits(std::size_t bytes) { return std::string(2 * bytes, 'A'); }

class BuiltString : public testing::TestWithParam<Built> {};

TEST_P(BuiltString, CountsEveryPrefixAndParsesBackToTheApdus)
{
    CommandBuilder commands;
    GetParam().add(commands);
    const std::string text = commands.Text();
    EXPECT_EQ(text, GetParam().text);

    std::vector<CommandString::Apdu> apdus;
    ASSERT_TRUE(CommandString::Parse(text.c_str(), apdus));
    std::vector<std::string> found;
    // The count takes two digits, and each APDU adds two length digits plus its own digits. For
    // "01050084000008" that is 2 + 2 + 10 = 14, the string's size, so a string with text after its
    // last APDU would fail here.
    std::size_t end = 2;
    for (const CommandString::Apdu& apdu : apdus) {
        found.emplace_back(apdu.text);
        end += 2 + apdu.text.size();
    }
    EXPECT_EQ(found, GetParam().apdus);
    EXPECT_EQ(end, text.size()) << "Parse ignores anything after the last APDU";
}

// The limits come from one-byte fields: an APDU of 255 bytes has length FF, and 250 data bytes
// plus four header bytes and one Lc byte also make 255 (length FF, Lc FA).
INSTANTIATE_TEST_SUITE_P(
    Commands, BuiltString,
    testing::Values(
        Built{"no APDU", [](CommandBuilder&) {}, "00", {}},
        Built{"one APDU from parts", [](CommandBuilder& c) { c.Add({"0084", "0000", "08"}); },
              "01050084000008", {"0084000008"}},
        Built{"Lc from the data",
              [](CommandBuilder& c) { c.AddWithData("80720000", {"A1B2C3D4"}); },
              "01098072000004A1B2C3D4", {"8072000004A1B2C3D4"}},
        Built{"Lc from data parts, an empty part adding nothing",
              [](CommandBuilder& c) {
                  // The two 8-byte parts give Lc 0x10, and the APDU is 4 + 1 + 16 = 21 bytes,
                  // hence the length 0x15 after the count 01.
                  c.AddWithData("00820001", {"1111111111111111", "2222222222222222", ""});
              },
              "01150082000110" "1111111111111111" "2222222222222222",
              {"0082000110" "1111111111111111" "2222222222222222"}},
        Built{"two APDUs, each with its own length",
              [](CommandBuilder& c) {
                  // `AddWithData` returns the builder, so calls chain; each APDU here is 4 header
                  // bytes, Lc and 2 data bytes, hence length 07 for both.
                  c.AddWithData("00A40000", {"3F00"}).AddWithData("80E00001", {"3F00"});
              },
              "020700A40000023F000780E00001023F00", {"00A40000023F00", "80E00001023F00"}},
        Built{"the digits' case kept as given",
              [](CommandBuilder& c) { c.Add({"00B0", "01a2ff"}); }, "010500B001a2ff",
              {"00B001a2ff"}},
        Built{"an APDU of 255 bytes", [](CommandBuilder& c) { c.Add({Digits(255)}); },
              "01FF" + Digits(255), {Digits(255)}},
        Built{"250 bytes of data: the longest APDU with Lc",
              [](CommandBuilder& c) { c.AddWithData("80D40100", {Digits(250)}); },
              "01FF80D40100FA" + Digits(250), {"80D40100FA" + Digits(250)}},
        Built{"255 APDUs",
              [](CommandBuilder& c) {
                  // 255 is the largest count one byte can hold, so the string starts with FF.
                  for (int i = 0; i < 255; ++i)
                      c.Add({"0084000004"});
              },
              [] {
                  // FF is the count; each repeated piece is the length 05 followed by the
                  // five-byte APDU.
                  std::string text = "FF";
                  for (int i = 0; i < 255; ++i)
                      text += "050084000004";
                  return text;
              }(),
              std::vector<std::string>(255, "0084000004")}));

class RefusedString : public testing::TestWithParam<Refused> {};

TEST_P(RefusedString, GivesTheEmptyTextNoReaderSends)
{
    CommandBuilder commands;
    // A good APDU goes in first, so the refusal must also throw away what was already built.
    commands.Add({"00A40000023F00"});
    GetParam().add(commands);
    commands.Add({"0084000008"});  // a later good APDU does not revive the string
    // The empty string is what `Parse` rejects below, so a reader given this text has nothing to
    // send.
    EXPECT_EQ(commands.Text(), "");
    std::vector<CommandString::Apdu> apdus;
    EXPECT_FALSE(CommandString::Parse(commands.Text().c_str(), apdus));
}

// Each bound is one past a limit: 4 + 1 + 251 = 256 bytes will not fit the length byte, 256 data
// bytes will not fit Lc, a five-byte header already holds an Lc, and data must come in whole
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Commands, RefusedString,
    testing::Values(
        Refused{"an odd number of digits", [](CommandBuilder& c) { c.Add({"00A4", "000"}); }},
        Refused{"a character that is not a hex digit",
                [](CommandBuilder& c) { c.Add({"00A4000G"}); }},
        Refused{"an APDU of no bytes", [](CommandBuilder& c) { c.Add({}); }},
        Refused{"an APDU of 256 bytes", [](CommandBuilder& c) { c.Add({Digits(256)}); }},
        Refused{"251 bytes of data make an APDU of 256",
                [](CommandBuilder& c) { c.AddWithData("80D40100", {Digits(251)}); }},
        Refused{"data longer than Lc can say",
                [](CommandBuilder& c) { c.AddWithData("80D40100", {Digits(256)}); }},
        Refused{"no data behind Lc",
                [](CommandBuilder& c) { c.AddWithData("80FA0000", {""}); }},
        Refused{"a header with its Lc already written",
                [](CommandBuilder& c) { c.AddWithData("80E0000102", {"3F00"}); }},
        Refused{"a header that is not hex",
                [](CommandBuilder& c) { c.AddWithData("80E0000X", {"3F00"}); }},
        Refused{"data that is not whole bytes",
                [](CommandBuilder& c) { c.AddWithData("80720000", {"A1B2C3D"}); }},
        Refused{"a 256th APDU", [](CommandBuilder& c) {
                    // These 255, added after the APDU at the top of the test, make 256 APDUs, one
                    // more than the count byte can say.
                    for (int i = 0; i < 255; ++i)
                        c.Add({"0084000004"});
                }}));

}  // namespace
