// The CPU-card file system and commands, as scripted exchanges with a card
// of the sample layout (see CardFactory): a PIN 00 in the MF (state 1), a
// PIN 01 in DF01 (state 2), binary and record files with free and
// PIN-protected access.

#include <gtest/gtest.h>

#include "ApduScript.h"
#include "CardFactory.h"

namespace {

std::string Repeat(const std::string& hex, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += hex;
    }
    return out;
}

class FileSystemTest : public ::testing::Test {
protected:
    FileSystemTest() : card_(Sample(sim::CardFamily::Watchdata)) { card_.PowerOn(); }

    static sim::CardImage Sample(sim::CardFamily family)
    {
        sim::NewCardOptions options;
        options.family = family;
        options.layout = "sample";
        return sim::CardFactory::Create(options);
    }

    sim::Card card_;
};

TEST_F(FileSystemTest, SelectsByIdentifierAndNameAndReadsBinary)
{
    RunScript(card_, {
        {"00A40000023F00", 0x9000, "6F10840E315041592E5359532E4444463031"},
        {"00A4040006D15600000501", 0x9000, "6F088406D15600000501"},
        {"00A40000020015", 0x9000, ""},
        {"00B000000A", 0x9000, "00000000000000000000"},
        {"00B0000000", 0x9000, nullptr, 30},   // Le 00: up to the end
        {"00B0001C00", 0x9000, "0000"},
        {"00B0001E01", 0x6B00},                // offset at the end
        {"00B0001A08", 0x6700},                // past the end
        {"00B0950004", 0x9000, "00000000"},    // by short file identifier 15
        {"00B09E0001", 0x6A82},                // no file with SFI 1E
        {"00B0960001", 0x6981},                // SFI 16 is a record file
        {"00A40000020099", 0x6A82},
        {"00A40000020000", 0x6A82},            // key files are not selectable
        {"00A4000C020005", 0x6A82},            // a file of the MF, not of DF01
        {"00A4000002DF01", 0x9000},            // the current directory itself
        {"00B0000001", 0x6986},                // selecting a DF leaves no current EF
        {"00A40000033F0000", 0x6700},           // an identifier of three bytes
        {"00A4010002DF01", 0x6A86},
        {"00A4000102DF01", 0x6A86},
        {"00A4040006D15600000599", 0x6A82},
        {"00A4000000", 0x9000, nullptr, 18},   // no identifier: the MF
        {"00A40000020005", 0x9000},
        {"00B0000010", 0x9000, Repeat("00", 16).c_str()},
    });
}

TEST_F(FileSystemTest, UpdatesOnlyWhereTheSecurityStateAllows)
{
    RunScript(card_, {
        {"00A4040006D15600000501", 0x9000},
        {"00A40000020015", 0x9000},
        {"00D6000002AABB", 0x6982},
        {"00200001021111", 0x63C2},
        {"00D6000002AABB", 0x6982},
        {"00200001021122", 0x9000},            // DF01's PIN: state 2
        {"00D6000002AABB", 0x9000},
        {"00B0000002", 0x9000, "AABB"},
        {"00D6001D02AABB", 0x6700},
        {"00D6001E01AA", 0x6B00},
        {"00A40000020017", 0x9000},            // read and update need state 2
        {"00B0000002", 0x9000, "0000"},
        {"00A40000023F00", 0x9000},            // another directory: state 0
        {"00A4000002DF01", 0x9000},
        {"00A40000020017", 0x9000},
        {"00B0000002", 0x6982},
        {"0020000003123456", 0x9000},          // the MF's PIN, found from DF01: state 1
        {"00B0000002", 0x6982},
        {"00D6970002CCDD", 0x6982},
        {"00D6950002CCDD", 0x9000},            // 0015 needs state 1 only
        {"00B0950002", 0x9000, "CCDD"},
    });
}

TEST_F(FileSystemTest, ReadsAndWritesRecordsOfEachKind)
{
    const std::string one = Repeat("01", 23);
    const std::string two = Repeat("02", 23);
    RunScript(card_, {
        {"00A4000002DF01", 0x9000},
        // linear fixed 0016: 3 records of 10 bytes, present from creation
        {"00B201B400", 0x9000, "00000000000000000000"},
        {"00B204B400", 0x6A83},
        {"00B200B400", 0x6A86},
        {"00B201B000", 0x6A86},
        {"00B201B40B", 0x6700},
        {"00DC01B40A00112233445566778899", 0x6982},
        {"00200001021122", 0x9000},
        {"00DC01B40A00112233445566778899", 0x9000},
        {"00DC01B403001122", 0x6700},
        {"00DC04B40A00112233445566778899", 0x6A83},
        {"00B201B400", 0x9000, "00112233445566778899"},
        {"00E200B00A00112233445566778899", 0x6A84},
        // cyclic 0018: newest first
        {"00B201C400", 0x6A83},
        {("00E200C017" + one).c_str(), 0x9000},
        {("00E200C017" + two).c_str(), 0x9000},
        {"00B201C400", 0x9000, two.c_str()},
        {"00B202C400", 0x9000, one.c_str()},
        {"00B201C404", 0x9000, "02020202"},
        {"00E200C00101", 0x6700},
        // variable 0019: grows by writing after the last record
        {"00DC01CC03AABBCC", 0x9000},
        {"00DC03CC01AA", 0x6A83},
        {"00E200C802DDEE", 0x9000},
        {"00B202CC00", 0x9000, "DDEE"},
        {"00B201CC00", 0x9000, "AABBCC"},
        // commands that do not fit the file structure
        {"00A40000020016", 0x9000},
        {"00B0000001", 0x6981},
        {"00A40000020015", 0x9000},
        {"00B2010400", 0x6981},
    });
}

TEST_F(FileSystemTest, CyclicFileDropsItsOldestRecordWhenFull)
{
    RunScript(card_, {{"00A4000002DF01", 0x9000}});
    for (int i = 1; i <= 6; ++i) {
        const std::string record = Repeat(i < 10 ? "0" + std::to_string(i) : "0A", 23);
        RunScript(card_, {{("00E200C017" + record).c_str(), 0x9000}});
    }
    RunScript(card_, {
        {"00B201C400", 0x9000, Repeat("06", 23).c_str()},
        {"00B205C400", 0x9000, Repeat("02", 23).c_str()},
        {"00B206C400", 0x6A83},
    });
}

TEST_F(FileSystemTest, ChallengeLengthsAndCommandDispatch)
{
    RunScript(card_, {
        {"0084000004", 0x9000, nullptr, 4},
        {"0084000008", 0x9000, nullptr, 8},
        {"0084000005", 0x6700},
        {"0084000000", 0x6700},
        {"00840000", 0x6700},
        {"0084010008", 0x6A86},
        {"00FF000000", 0x6D00},                // unknown instruction
        {"80FF000000", 0x6D00},                // of a known class
        {"84A40000023F00", 0x6E00},            // SELECT exists in class 00 only
        {"10A40000023F00", 0x6E00},            // unknown class
        {"00A4", 0x6700},                      // shorter than a header
        {"00A40000053F00", 0x6700},            // Lc larger than the data
        {"00A40000023F000000", 0x6700},        // bytes beyond Le
    });
    const sim::Response first = Send(card_, "0084000008");
    const sim::Response second = Send(card_, "0084000008");
    EXPECT_NE(first.data, second.data);
}

TEST_F(FileSystemTest, PinCounterBlocksAtZeroAndSurvivesPowerOff)
{
    RunScript(card_, {
        {"00A4000002DF01", 0x9000},
        {"00200001020000", 0x63C2},
        {"00200001021122", 0x9000},            // a right PIN restores the counter
        {"00200001020000", 0x63C2},
        {"00200001020000", 0x63C1},
        {"00200001020000", 0x63C0},
        {"00200001021122", 0x6983},
        {"00200002021122", 0x6A88},            // no PIN 02
        {"00200101021122", 0x6A86},
        {"0020000100", 0x6700},
        {"0020000003123456", 0x9000},          // the other PIN is unaffected
    });
    card_.PowerOff();
    card_.PowerOn();
    RunScript(card_, {
        {"00A4000002DF01", 0x9000},
        {"00200001021122", 0x6983},
    });
}

TEST_F(FileSystemTest, SecurityStateLivesOnlyWhilePowered)
{
    RunScript(card_, {
        {"00A4000002DF01", 0x9000},
        {"00200001021122", 0x9000},
        {"00D6950001AA", 0x9000},
    });
    card_.PowerOff();
    EXPECT_FALSE(card_.Process({0x00, 0xB0, 0x95, 0x00, 0x01}).has_value());
    card_.PowerOn();
    RunScript(card_, {
        {"00A4000002DF01", 0x9000},
        {"00D6950001BB", 0x6982},
        {"00B0950001", 0x9000, "AA"},
    });
}

TEST(BlankCardTest, HasNoFilesUntilIssued)
{
    sim::NewCardOptions options;
    options.family = sim::CardFamily::Cret12;
    options.layout = "blank";
    sim::Card card(sim::CardFactory::Create(options));
    card.PowerOn();
    RunScript(card, {
        {"00A40000023F00", 0x6A82},
        {"00A4000000", 0x6A82},
        {"00B0000001", 0x6986},
        {"00200000021234", 0x6A88},
        {"0084000008", 0x9000, nullptr, 8},
    });
}

TEST(PsamTest, TerminalNumberInFile0016AndApplicationByName)
{
    sim::NewCardOptions options;
    options.family = sim::CardFamily::Psam;
    options.terminal = {0x12, 0x34, 0x56, 0x78, 0x90, 0x12};
    sim::Card psam(sim::CardFactory::Create(options));
    psam.PowerOn();
    RunScript(psam, {
        {"00A40000020016", 0x9000},
        {"00B0000006", 0x9000, "123456789012"},
        {"00D6000001FF", 0x6982},              // the terminal number is fixed
        {"00A4040006D15600000590", 0x9000, "6F088406D15600000590"},
        {"00A4000002DF01", 0x9000},
    });
}

}  // namespace
