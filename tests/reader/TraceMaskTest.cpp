// The one rule of what a command trace hides, against every command the
// library, the card-operating-system libraries and the reader stand-ins
// compose that carries a key, a PIN, a PIN block or a cryptogram, and
// against the commands that must stay readable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/HexText.h"
#include "trace/TraceMask.h"

namespace {

// One command: a label, the bytes as sent, and the text the trace is expected to show.
struct Case {
    const char* what;
    const char* apdu;   // as sent, hex
    const char* shown;  // as the trace shows it
};

// Lets gtest name a failing case by its label instead of dumping the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

std::vector<std::uint8_t> Bytes(const char* hex) { return *HexText::ToBytes(hex); }

// Two stars per byte, because each byte is written as two hex digits.
std::string Stars(std::size_t bytes) { return std::string(2 * bytes, '*'); }

class HiddenCommand : public testing::TestWithParam<Case> {};

// For VERIFY "0020000003123456", the five header bytes stay readable and the three data bytes
// become six stars.
TEST_P(HiddenCommand, KeepsTheHeaderAndHidesTheRestByteForByte)
{
    const auto apdu = Bytes(GetParam().apdu);
    // Every command whose data is hidden also has its answer hidden.
    EXPECT_TRUE(TraceMask::HidesCommandData(apdu.data(), apdu.size()));
    EXPECT_TRUE(TraceMask::HidesAnswerData(apdu.data(), apdu.size()));
    const std::string shown = TraceMask::Command(apdu.data(), apdu.size());
    EXPECT_EQ(shown, GetParam().shown);
    // Masking never changes the length, so a trace line keeps the byte positions of what was sent.
    EXPECT_EQ(shown.size(), 2 * apdu.size());
}

const std::string kPinReloadBlock = "0365432180000000";

// The last case, with Lc 00 and no data, shows that a bare header is printed unchanged even for an
// instruction whose data would be hidden.
INSTANTIATE_TEST_SUITE_P(
    Secrets, HiddenCommand,
    testing::Values(
        Case{"VERIFY", "0020000003123456", "0020000003******"},
        Case{"memory card VERIFY", "00200000021234", "0020000002****"},
        Case{"memory card CHANGE", "00240000050212345678", "0024000005**********"},
        Case{"CHANGE PIN", "805E0100061234FF654321", "805E010006************"},
        Case{"PIN RELOAD", "842400010C1122334455667788AABBCCDD", "842400010C************************"},
        Case{"PIN UNBLOCK", "8424000004AABBCCDD", "8424000004********"},
        Case{"RESET RETRY COUNTER", "002C0000081122334455667788", "002C000008****************"},
        Case{"WRITE KEY", "80D4010117" "31F0F20100000F" "11223344556677888877665544332211",
             "80D4010117**********************************************"},
        Case{"TECSUN master key", "80D4010013000000" "11223344556677888877665544332211",
             "80D4010013**************************************"},
        Case{"CRET key installation", "84D401001C" "000102030405060708090A0B0C0D0E0F1011121314151617" "A1A2A3A4",
             "84D401001C********************************************************"},
        Case{"CRET transport key", "84C600001C" "000102030405060708090A0B0C0D0E0F1011121314151617" "A1A2A3A404",
             "84C600001C**********************************************************"},
        Case{"CRET PIN file", "80E02F020C3A06123456FFFFFFFFFF0306", "80E02F020C************************"},
        Case{"PSAM encryption of the new PIN block", "80FA000008" "0365432180000000", "80FA000008****************"},
        Case{"PSAM MAC of PIN RELOAD", "80FA050018" "0000000000000000842400010C1122334455667788800000",
             "80FA050018************************************************"},
        Case{"EXTERNAL AUTHENTICATE", "00820000081122334455667788", "0082000008****************"},
        Case{"EXTERNAL AUTHENTICATE with challenge and extra byte",
             "00820001111122334455667788A1A2A3A4A5A6A7A85A",
             "0082000111**********************************"},
        Case{"a short form carries nothing to hide", "0020000000", "0020000000"}),
    [](const testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

// Commands that carry no secret, whose data and answers appear exactly as sent.
class ClearCommand : public testing::TestWithParam<Case> {};

TEST_P(ClearCommand, IsShownAsSentWithItsAnswer)
{
    const auto apdu = Bytes(GetParam().apdu);
    EXPECT_FALSE(TraceMask::HidesAnswerData(apdu.data(), apdu.size()));
    EXPECT_EQ(TraceMask::Command(apdu.data(), apdu.size()), GetParam().apdu);
    // The same six-byte answer is given for every command and must come back unchanged.
    const auto answer = Bytes("000003E80001");
    EXPECT_EQ(TraceMask::Answer(apdu.data(), apdu.size(), answer.data(), answer.size()),
              "000003E80001");
}

INSTANTIATE_TEST_SUITE_P(
    Readable, ClearCommand,
    testing::Values(
        Case{"SELECT", "00A40000023F00", nullptr},
        Case{"GET CHALLENGE", "0084000008", nullptr},
        Case{"READ BINARY", "00B0950006", nullptr},
        Case{"UPDATE BINARY", "00D6000002A1B2", nullptr},
        Case{"GET BALANCE", "805C000204", nullptr},
        Case{"INITIALIZE FOR PURCHASE", "805001021301000000640000000000000000112233445566", nullptr},
        Case{"DEBIT FOR PURCHASE", "805401000F000000012026121211300011223344", nullptr},
        Case{"CREDIT FOR LOAD", "805200000B2026121210150011223344", nullptr},
        Case{"PSAM key set-up", "BFDE2809101122334455667788A1A2A3A4A5A6A7A8", nullptr},
        Case{"PSAM MAC1", "8070010024" "A1A2A3A40000000000640000000000000000322026121211300001001122334455667788", nullptr},
        Case{"PSAM MAC2 check", "807200000411223344", nullptr},
        Case{"APPLICATION BLOCK", "841E00010411223344", nullptr},
        Case{"create a directory", "80E0DF010B380400F0F2D15600000501", nullptr},
        Case{"Mingwah elementary file", "80E00200080015280020F0F000", nullptr},
        Case{"CRET challenge", "80CC000004", nullptr},
        Case{"erase", "800E000000", nullptr},
        Case{"initialisation", "BFC800000F", nullptr},
        Case{"memory card request", "2012010100", nullptr}),
    [](const testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

// Answers to these four commands are starred regardless of their content; an empty answer gives
// empty text rather than a marker.
TEST(TraceMask, AnswersThatCarryACryptogramAreHiddenWhateverTheirLength)
{
    const auto answer = Bytes("1122334455667788");
    for (const char* command : {"80FA000008" "0365432180000000", "0088000108A1A2A3A4A5A6A7A8",
                                "00C0000008", "84C600001C" "000102030405060708090A0B0C0D0E0F"
                                              "1011121314151617A1A2A3A404"}) {
        const auto apdu = Bytes(command);
        // Eight answer bytes become sixteen stars.
        EXPECT_EQ(TraceMask::Answer(apdu.data(), apdu.size(), answer.data(), answer.size()),
                  Stars(answer.size()))
            << command;
        EXPECT_EQ(TraceMask::Answer(apdu.data(), apdu.size(), answer.data(), 0), "");
    }
    // INTERNAL AUTHENTICATE sends a challenge: that much stays readable.
    const auto internal = Bytes("0088000108A1A2A3A4A5A6A7A8");
    // The command stays readable even though its answer is hidden, so hiding command data and
    // hiding answer data are decided separately.
    EXPECT_EQ(TraceMask::Command(internal.data(), internal.size()), "0088000108A1A2A3A4A5A6A7A8");
}

TEST(TraceMask, HidingStaysInsideTheBytes)
{
    const auto bytes = Bytes("0102030405");
    // Hiding runs from the first index up to but not including the second, so 1 and 3 star bytes 1
    // and 2; an end past the length is cut to the length, and a start past it hides nothing.
    EXPECT_EQ(TraceMask::Hex(bytes.data(), bytes.size(), 1, 3), "01****0405");
    EXPECT_EQ(TraceMask::Hex(bytes.data(), bytes.size(), 4, 99), "01020304**");
    EXPECT_EQ(TraceMask::Hex(bytes.data(), bytes.size(), 99, 99), "0102030405");
    // A null pointer gives empty text whatever length is passed.
    EXPECT_EQ(TraceMask::Command(nullptr, 5), "");
    // A single byte is shorter than a header, so it has no data to hide.
    EXPECT_FALSE(TraceMask::HidesCommandData(bytes.data(), 1));
}

}  // namespace
