// Each reader driver over its maker's stand-in and the simulated devices:
// opening, resetting, exchanging, switching slots, closing, and what each
// gives when the card, the port or the maker's library is not there.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ReaderWorld.h"
#include "reader/CRReader.h"
#include "reader/MWReader.h"
#include "reader/TEReader.h"
#include "reader/WDReader.h"
#include "text/HexText.h"

namespace {

using sim::CardFamily;

// One reader driver for the parameterised tests; when `memoryCards` is false, every memory-card
// call is expected to return 0.
struct Driver {
    const char* name;   // the maker's name in the wire trace
    std::function<std::unique_ptr<Reader>()> make;
    bool memoryCards;   // drives memory cards (CRET does not)
};

void PrintTo(const Driver& driver, std::ostream* out) { *out << driver.name; }

const Driver kDrivers[] = {
    {"MW", [] { return std::make_unique<MWReader>(); }, true},
    {"WD", [] { return std::make_unique<WDReader>(); }, true},
    {"CR", [] { return std::make_unique<CRReader>(); }, false},
    {"TE", [] { return std::make_unique<TEReader>(); }, true},
};

// The terminal number given to the PSAM, read back through SELECT 0016 and READ BINARY in the
// first test.
const std::vector<std::uint8_t> kTerminal = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};

// An ASSERT failing in `SetUp` keeps the test body from running, so no test uses a driver whose
// library failed to load. `TearDown` closes only a handle `Open` made.
class DriverTest : public testing::TestWithParam<Driver> {
protected:
    void SetUp() override
    {
        reader = GetParam().make();
        ASSERT_NE(reader->CHexToBin, nullptr) << "libwdcrwv.so not found";
    }
    void TearDown() override
    {
        if (reader && handle > 0)
            reader->Close(handle);
    }

    void OpenCom1()
    {
        handle = reader->Open("COM1", 9600, 'E');
        ASSERT_GT(handle, 0);
    }
    void InsertPsam()
    {
        sim::NewCardOptions psam;
        psam.family = CardFamily::Psam;
        psam.terminal = kTerminal;
        world.Insert("COM1", true, psam);
    }
    // Zeroing `atrLength` first makes a reset that returns no ATR read as an empty `Atr()`.
    int Reset()
    {
        atrLength = 0;
        return reader->ResetCard(handle, &atrLength, atr);
    }
    std::string Atr() const { return HexText::FromBytes(atr, atrLength); }
    // 0xEE is a marker: a call that writes no response length leaves it, as the "00" batch test
    // checks.
    int Send(const char* commands)
    {
        responseLength = 0xEE;
        return reader->SendCommands(handle, commands, &responseLength, response);
    }
    // Counts only command lines sent on COM1's user slot in this maker's wire trace.
    std::size_t CommandsSent() const
    {
        return world.TraceWith(std::string(GetParam().name) + " COM1 user >").size();
    }

    ReaderWorld world;
    std::unique_ptr<Reader> reader;
    int handle = 0;
    std::uint8_t atrLength = 0;
    std::uint8_t atr[64] = {};
    std::uint8_t responseLength = 0;
    std::uint8_t response[1000] = {};
};

TEST_P(DriverTest, OpensResetsExchangesSwitchesSlotsAndCloses)
{
    world.Insert("COM1", false, CardFamily::Watchdata);
    InsertPsam();
    OpenCom1();

    reader->SelectSlot(handle, kUserSlot);
    ASSERT_EQ(Reset(), 0x9000);
    // The ATR the driver hands back must be the exact one the simulated card holds.
    EXPECT_EQ(Atr(), world.AtrOf("COM1", false));
    ASSERT_EQ(Send("01050084000008"), 0x9000);  // GET CHALLENGE
    EXPECT_EQ(responseLength, 8);

    reader->SelectSlot(handle, kPsamSlot);
    ASSERT_EQ(Reset(), 0x9000);
    EXPECT_EQ(Atr(), world.AtrOf("COM1", true));
    // SELECT file 0016, then READ BINARY of 6 bytes, reading back the terminal number given to the
    // PSAM.
    ASSERT_EQ(Send("020700A4000002001605" "00B0000006"), 0x9000);  // terminal number
    EXPECT_EQ(std::vector<std::uint8_t>(response, response + responseLength), kTerminal);

    // Going back to the user slot needs no fresh reset; the card still answers.
    reader->SelectSlot(handle, kUserSlot);
    EXPECT_EQ(Send("01050084000004"), 0x9000);
    EXPECT_EQ(responseLength, 4);
    EXPECT_EQ(reader->CardPresent(handle), 0x9000);

    EXPECT_EQ(reader->Close(handle), 0);
    // Reopening succeeds only if `Close` released the port, since a second open of a busy port
    // fails.
    handle = reader->Open("COM1", 9600, 'E');  // the port was let go
    EXPECT_GT(handle, 0);
    EXPECT_TRUE(world.Messages().empty());
}

TEST_P(DriverTest, BatchStopsAtTheFirstRefusal)
{
    world.Insert("COM1", false, CardFamily::Watchdata);
    OpenCom1();
    ASSERT_EQ(Reset(), 0x9000);
    // Clearing the trace drops the reset's lines, so `CommandsSent` counts only this batch.
    world.ClearTrace();

    // The second APDU answers 6A82, so the third is never sent and only two command lines appear.
    EXPECT_EQ(Send("03" "050084000008" "0700A4000002ABCD" "050084000008"), 0x6A82);
    EXPECT_EQ(CommandsSent(), 2u);
    EXPECT_EQ(world.Messages(), std::vector<std::string>{"命令执行中失败！"});

    // A first APDU that fails leaves the message to the caller.
    EXPECT_EQ(Send("01" "0700A4000002ABCD"), 0x6A82);
    // The count stays 1, so a failure on the first APDU adds no message.
    EXPECT_EQ(world.Messages().size(), 1u);
    // Nothing at all: success, response untouched.
    EXPECT_EQ(Send("00"), 0x9000);
    // A batch of zero APDUs succeeds without writing the response length, which keeps the 0xEE
    // marker.
    EXPECT_EQ(responseLength, 0xEE);
}

TEST_P(DriverTest, EmptySlotMeansNoCard)
{
    OpenCom1();
    // With nothing inserted, both the reset and the presence check give 0x6200.
    EXPECT_EQ(Reset(), 0x6200);
    EXPECT_EQ(reader->CardPresent(handle), 0x6200);
}

TEST_P(DriverTest, CardTakenOutInTheMiddleOfABatchIsAFailure)
{
    world.Insert("COM1", false, CardFamily::Watchdata);
    // The world is set to take the user card out partway through, so the batch fails with 0xFFFF
    // and later sends also fail.
    world.Set("SICARD_SIM_REMOVE_AFTER", "user:1");
    OpenCom1();
    ASSERT_EQ(Reset(), 0x9000);
    EXPECT_EQ(Send("03" "050084000008" "050084000008" "050084000008"), 0xFFFF);
    EXPECT_EQ(world.Messages(), std::vector<std::string>{"命令执行中失败！"});
    EXPECT_EQ(Send("01050084000008"), 0xFFFF);
}

TEST_P(DriverTest, OpeningAPortThatIsNotThereFails)
{
    // An unknown name, a name too short to have a fourth character, and a null name must all give
    // a handle of 0 or less.
    EXPECT_LE(reader->Open("UNKN", 9600, 'E'), 0);
    EXPECT_LE(reader->Open("CO", 9600, 'E'), 0);
    EXPECT_LE(reader->Open(nullptr, 9600, 'E'), 0);
}

TEST_P(DriverTest, DrivesAMemoryCard)
{
    sim::NewCardOptions memory;
    memory.family = CardFamily::Memory;
    // Byte i holds the value i, so reading 16 bytes at offset 32 must give 32 through 47.
    for (int i = 0; i < 256; ++i)
        memory.memory.push_back(static_cast<std::uint8_t>(i));
    memory.code = {0x12, 0x34};
    world.Insert("COM1", false, memory);
    OpenCom1();
    reader->SelectSlot(handle, kUserSlot);
    ASSERT_EQ(Reset(), 0x9000);  // an answer that names no card operating system
    EXPECT_TRUE(Atr().empty() || Atr() == world.AtrOf("COM1", false)) << Atr();

    std::uint8_t data[16] = {};
    // The CRET driver does not drive memory cards, so each of these calls returns 0 instead of a
    // status word.
    if (!GetParam().memoryCards) {
        EXPECT_EQ(reader->MemReset(handle, &responseLength, response), 0);
        EXPECT_EQ(reader->MemRead(handle, 32, 16, data), 0);
        EXPECT_EQ(reader->MemVerify(handle, 4, "1234"), 0);
        EXPECT_EQ(reader->MemChangePin(handle, 4, "1234", "5678"), 0);
        return;
    }
    EXPECT_EQ(reader->MemRead(handle, 32, 16, data), 0x9000);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(data[i], 32 + i);

    EXPECT_EQ(reader->MemReset(handle, &responseLength, response), 0x9000);
    // A wrong code must be refused before the right one is accepted.
    EXPECT_NE(reader->MemVerify(handle, 4, "1111"), 0x9000);
    EXPECT_EQ(reader->MemVerify(handle, 4, "1234"), 0x9000);

    // Each check starts again from a reset. After the change, the old code is refused and the new
    // one accepted.
    EXPECT_EQ(reader->MemReset(handle, &responseLength, response), 0x9000);
    EXPECT_EQ(reader->MemChangePin(handle, 4, "1234", "5678"), 0x9000);
    EXPECT_EQ(reader->MemReset(handle, &responseLength, response), 0x9000);
    EXPECT_NE(reader->MemVerify(handle, 4, "1234"), 0x9000);
    EXPECT_EQ(reader->MemVerify(handle, 4, "5678"), 0x9000);
    // No code ever reaches the trace.
    EXPECT_TRUE(world.TraceWith("1234").empty());
    EXPECT_TRUE(world.TraceWith("5678").empty());
}

TEST_P(DriverTest, WithoutItsLibrariesEveryOperationFails)
{
    // An empty folder as the driver path means no maker's library can be found.
    TempDir empty;
    world.Set("SICARD_DRIVER_PATH", empty.Path().string());
    world.Insert("COM1", false, CardFamily::Watchdata);
    reader.reset();  // lets the libraries go, so that nothing is found loaded
    const std::unique_ptr<Reader> bare = GetParam().make();
    EXPECT_EQ(bare->CHexToBin, nullptr);
    EXPECT_LE(bare->Open("COM1", 9600, 'E'), 0);
    // Handle 1 was never opened; with no library loaded, each call must fail without reaching a
    // device.
    EXPECT_EQ(bare->ResetCard(1, &atrLength, atr), 0xFFFF);
    EXPECT_EQ(bare->SendCommands(1, "01050084000008", &responseLength, response), 0xFFFF);
    EXPECT_NE(bare->CardPresent(1), 0x9000);
    EXPECT_NE(bare->MemRead(1, 0, 4, response), 0x9000);
    bare->SelectSlot(1, kPsamSlot);
    // Closing reports failure, except on the TECSUN reader, whose close
    // always succeeds.
    EXPECT_EQ(bare->Close(1) == 0, std::string(GetParam().name) == "TE");
}

INSTANTIATE_TEST_SUITE_P(Readers, DriverTest, testing::ValuesIn(kDrivers),
                         [](const testing::TestParamInfo<Driver>& info) {
                             return std::string(info.param.name);
                         });

// ---- What each maker's interface carries ------------------------------

class WireTest : public testing::Test {
protected:
    // Each wire test builds its own reader and reads the maker-level trace, with the driver's name
    // leading each line.
    ReaderWorld world;
    std::uint8_t atrLength = 0;
    std::uint8_t atr[64] = {};
    std::uint8_t responseLength = 0;
    std::uint8_t response[1000] = {};
};

TEST_F(WireTest, MingwahFramesEachApduInAT1BlockAddressedToTheSlot)
{
    world.Insert("COM1", false, CardFamily::Mingwah);
    world.Insert("COM1", true, CardFamily::Psam);
    MWReader reader;
    const int handle = reader.Open("COM1", 9600, 'E');
    ASSERT_GT(handle, 0);
    ASSERT_EQ(reader.ResetCard(handle, &atrLength, atr), 0x9000);
    ASSERT_EQ(reader.SendCommands(handle, "01050084000008", &responseLength, response), 0x9000);
    reader.SelectSlot(handle, kPsamSlot);
    ASSERT_EQ(reader.ResetCard(handle, &atrLength, atr), 0x9000);
    ASSERT_EQ(reader.SendCommands(handle, "01050084000008", &responseLength, response), 0x9000);
    EXPECT_EQ(responseLength, 8);

    // Apart from the first byte, 00 for the user slot and 01 for the PSAM, the two blocks are the
    // same: 40, the APDU length 05, the APDU and one last byte.
    EXPECT_EQ(world.TraceWith(" > "),
              (std::vector<std::string>{"MW COM1 user > 0040050084000008C9",
                                        "MW COM1 psam > 0140050084000008C9"}));
    const auto answers = world.TraceWith(" < ");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].substr(0, 21), "MW COM1 user < 00400A");
    // The header prefix is 21 characters. 0A says 10 bytes (8 data bytes and the status word), and
    // one check byte follows, so the answer adds 2 × 11 = 22 digits.
    EXPECT_EQ(answers[0].size(), 21 + 2 * (8 + 2 + 1));  // data, status word, EDC
    // The status word is the four digits just before the last byte.
    EXPECT_EQ(answers[0].substr(answers[0].size() - 6, 4), "9000");
    reader.Close(handle);
}

TEST_F(WireTest, MingwahPsamResetNeverFallsBackToTheMemoryCard)
{
    sim::NewCardOptions memory;
    memory.family = CardFamily::Memory;
    world.Insert("COM1", false, memory);
    MWReader reader;
    const int handle = reader.Open("COM1", 9600, 'E');
    ASSERT_GT(handle, 0);
    reader.SelectSlot(handle, kPsamSlot);
    // With a memory card only in the user slot, the PSAM reset fails and never sends the
    // memory-card reset command.
    EXPECT_EQ(reader.ResetCard(handle, &atrLength, atr), 0xFFFF);
    EXPECT_TRUE(world.TraceWith("2012010100").empty());

    reader.SelectSlot(handle, kUserSlot);
    // 0x55 is a marker, so the 0 below shows the reset wrote an empty ATR length.
    atrLength = 0x55;
    EXPECT_EQ(reader.ResetCard(handle, &atrLength, atr), 0x9000);
    EXPECT_EQ(atrLength, 0);
    EXPECT_EQ(world.TraceWith("MW COM1 user > 2012010100").size(), 1u);
    reader.Close(handle);
}

TEST_F(WireTest, MingwahReadsSerialNumberAndVersion)
{
    MWReader reader;
    const int handle = reader.Open("COM2", 9600, 'E');
    ASSERT_GT(handle, 0);
    char text[32] = {};
    EXPECT_EQ(reader.ReadSerialNumber(handle, sizeof text, text), 0);
    EXPECT_STREQ(text, "MW-SIM-COM2");
    EXPECT_EQ(reader.ReadVersion(handle, sizeof text, text), 0);
    // With a handle the driver never opened, the call still returns 0.
    EXPECT_EQ(reader.ReadVersion(handle + 100, sizeof text, text), 0);  // whatever srd_ver says
    reader.Close(handle);
}

TEST_F(WireTest, CretResponseOfHeaderAndStatusWordOnlyHasNoData)
{
    world.Insert("COM1", false, CardFamily::Cret11);
    CRReader reader;
    const int handle = reader.Open("COM1", 9600, 'E');
    ASSERT_GT(handle, 0);
    ASSERT_EQ(reader.ResetCard(handle, &atrLength, atr), 0x9000);
    responseLength = 0xEE;
    // SELECT FILE 3F00 without an answer (P2 0C).
    EXPECT_EQ(reader.SendCommands(handle, "010700A4000C023F00", &responseLength, response),
              0x9000);
    EXPECT_EQ(responseLength, 0);
    // The maker's answer carries only a header and the status word 9000, which the driver does not
    // pass on as data.
    EXPECT_EQ(world.TraceWith(" < "), std::vector<std::string>{"CR COM1 user < 0000029000"});
    reader.Close(handle);
}

TEST_F(WireTest, PortNumberComesFromTheFourthCharacterOnly)
{
    // "USB2" gives port number 2, the same as "COM2", for the readers that
    // take a number; the Watchdata reader takes the name itself.
    world.Insert("COM2", false, CardFamily::Tecsun8649);
    CRReader cret;
    TEReader tecsun;
    MWReader mingwah;
    for (Reader* reader : std::initializer_list<Reader*>{&cret, &tecsun, &mingwah}) {
        const int handle = reader->Open("USB2", 9600, 'E');
        ASSERT_GT(handle, 0);
        EXPECT_EQ(reader->ResetCard(handle, &atrLength, atr), 0x9000);
        EXPECT_EQ(reader->Close(handle), 0);
    }
    WDReader watchdata;
    const int handle = watchdata.Open("USB2", 9600, 'E');
    ASSERT_GT(handle, 0);
    // The Watchdata reader opens a port named "USB2", which holds no card, so the reset gives
    // 0x6200.
    EXPECT_EQ(watchdata.ResetCard(handle, &atrLength, atr), 0x6200);
    watchdata.Close(handle);
}

TEST_F(WireTest, WatchdataMemoryReadWritesOffsetAndLengthIntoTheCommand)
{
    sim::NewCardOptions memory;
    memory.family = CardFamily::Memory;
    memory.memory.assign(1024, 0x5A);
    world.Insert("COM1", false, memory);
    WDReader reader;
    const int handle = reader.Open("COM1", 9600, 'E');
    ASSERT_GT(handle, 0);
    ASSERT_EQ(reader.ResetCard(handle, &atrLength, atr), 0x9000);
    world.ClearTrace();

    std::uint8_t data[300] = {};
    // The offset 0x1AB becomes P1 P2 01AB and the length becomes Le 04, giving 00B001AB04 in the
    // trace.
    EXPECT_EQ(reader.MemRead(handle, 0x1AB, 4, data), 0x9000);
    EXPECT_EQ(reader.MemRead(handle, 0x20, 0x10, data), 0x9000);
    EXPECT_EQ(data[0], 0x5A);
    // Values that do not fit P1 P2 or Le never reach the card.
    EXPECT_EQ(reader.MemRead(handle, 0x10000, 4, data), 0xFFFF);
    EXPECT_EQ(reader.MemRead(handle, 0, 256, data), 0xFFFF);
    EXPECT_EQ(reader.MemRead(handle, -1, 4, data), 0xFFFF);
    EXPECT_EQ(world.TraceWith(" > "), (std::vector<std::string>{"WD COM1 user > 00B001AB04",
                                                                "WD COM1 user > 00B0002010"}));

    // The code is the first four characters; the rest is ignored.
    world.ClearTrace();
    EXPECT_EQ(reader.MemVerify(handle, 6, "FFFF77"), 0x9000);
    EXPECT_EQ(world.TraceWith(" > "), std::vector<std::string>{"WD COM1 user > 0020000002****"});
    // Two characters are fewer than the four the code needs, so the call fails with 0xFFFF.
    EXPECT_EQ(reader.MemVerify(handle, 2, "FF"), 0xFFFF);
    char serial[8] = "keep";
    EXPECT_EQ(reader.ReadSerialNumber(handle, sizeof serial, serial), 0);
    EXPECT_EQ(reader.ReadVersion(handle, sizeof serial, serial), 0);
    // On the Watchdata reader both calls return 0 without writing to the buffer.
    EXPECT_STREQ(serial, "keep");
    reader.Close(handle);
}

TEST_F(WireTest, TecsunCloseAlwaysSucceeds)
{
    TEReader reader;
    const int handle = reader.Open("COM3", 9600, 'E');
    ASSERT_GT(handle, 0);
    // Even with a close fault set, the TECSUN close reports 0, and it reports 0 again on an
    // already closed handle.
    world.Set("SICARD_READER_FAULT", "close");
    EXPECT_EQ(reader.Close(handle), 0);
    world.Set("SICARD_READER_FAULT", std::nullopt);
    EXPECT_EQ(reader.Close(handle), 0);
}

TEST_F(WireTest, SecondOpenOfABusyPortFails)
{
    WDReader first;
    CRReader second;
    const int handle = first.Open("COM4", 9600, 'E');
    ASSERT_GT(handle, 0);
    // A second driver cannot open the port while the first holds it, but it can once the first has
    // closed it.
    EXPECT_LE(second.Open("COM4", 9600, 'E'), 0);
    first.Close(handle);
    const int again = second.Open("COM4", 9600, 'E');
    EXPECT_GT(again, 0);
    second.Close(again);
}

}  // namespace
