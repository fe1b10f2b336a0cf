// The memory card's command set: request ICC, read by address, present and
// change the 2-byte security code under its error counter.

#include <gtest/gtest.h>

#include "ApduScript.h"
#include "CardFactory.h"

namespace {

class MemoryCardTest : public ::testing::Test {
protected:
    MemoryCardTest() : card_(Create()) { card_.PowerOn(); }

    static sim::CardImage Create()
    {
        sim::NewCardOptions options;
        options.family = sim::CardFamily::Memory;
        options.memory = {0x01, 0x02, 0x03, 0x04, 0x05};
        return sim::CardFactory::Create(options);
    }

    sim::Card card_;
};

TEST_F(MemoryCardTest, AnswersResetAndReadsByAddress)
{
    RunScript(card_, {
        {"2012010100", 0x9000, "92231091"},
        {"2012010000", 0x9000, ""},
        {"2012020100", 0x6A86},
        {"00B0000005", 0x9000, "0102030405"},
        {"00B0000300", 0x9000, nullptr, 256},
        {"00B003FF01", 0x9000, "FF"},
        {"00B003FF02", 0x6700},
        {"00B0040001", 0x6B00},
        {"00A40000023F00", 0x6D00},            // no file system
        {"80B0000001", 0x6E00},
        {"0084000008", 0x6D00},
    });
}

TEST_F(MemoryCardTest, LocksAfterThreeWrongCodesButStaysReadable)
{
    RunScript(card_, {
        {"00200000021234", 0x63C2},
        {"00200000021234", 0x63C1},
        {"00200000021234", 0x63C0},
        {"0020000002FFFF", 0x6983},            // the right code no longer helps
        {"002400000502FFFF1234", 0x6983},
        {"00B0000002", 0x9000, "0102"},
    });
    card_.PowerOff();
    card_.PowerOn();
    RunScript(card_, {{"0020000002FFFF", 0x6983}});
}

TEST_F(MemoryCardTest, RightCodeRestoresTheCounter)
{
    RunScript(card_, {
        {"00200000021234", 0x63C2},
        {"00200000021234", 0x63C1},
        {"0020000002FFFF", 0x9000},
        {"00200000021234", 0x63C2},
        {"0020000003FFFF00", 0x6700},
        {"0020010002FFFF", 0x6A86},
    });
}

TEST_F(MemoryCardTest, ChangesTheCodeWithTheOldCodeOrAfterPresenting)
{
    RunScript(card_, {
        {"002400000502FFFF1234", 0x9000},      // old code right
        {"0020000002FFFF", 0x63C2},
        {"00200000021234", 0x9000},
        {"0024000005020000ABCD", 0x9000},      // presented: the old code is not needed
        {"2012010100", 0x9000},                // a warm reset keeps the presentation
        {"0024000005020000ABCE", 0x9000},
        {"002400000503ABCE5678", 0x6700},
        {"0024000004025678AB", 0x6700},
    });
    card_.PowerOff();                          // power-off forgets it
    card_.PowerOn();
    RunScript(card_, {
        {"00240000050211115678", 0x63C2},      // a wrong old code counts as a wrong code
        {"002400000502ABCE5678", 0x9000},
        {"00200000025678", 0x9000},
    });
}

}  // namespace
