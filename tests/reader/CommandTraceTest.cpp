// The library's command trace at the reader's batch executor, over each
// reader driver, its maker's stand-in and the simulated devices: what a line
// holds, what is hidden in it and in the stand-ins' own trace, how the file
// is opened, and that a trace that cannot be written changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>

#include "ReaderWorld.h"
#include "reader/CRReader.h"
#include "reader/MWReader.h"
#include "reader/TEReader.h"
#include "reader/WDReader.h"
#include "text/HexText.h"

namespace {

using sim::CardFamily;
using Strings = std::vector<std::string>;

// The PSAM's PIN-reload master key and the PIN block it is asked to encrypt.
const sim::Bytes kIrk = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                         0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
// The test searches both traces for "65432180", a run of digits inside this block, so none of the
// block may appear. The last APDU of `kEncryptPinBlock` has length 0x0D: 4 header bytes, Lc 08 and
// these 8 bytes.
constexpr const char* kPinBlock = "0365432180000000";
// Select DF01, set up the working key from the IRK, encrypt the PIN block.
const std::string kEncryptPinBlock = std::string("03" "0700A4000002DF01") +
                                     "15BFDE28091011223344556677880102030405060708" +
                                     "0D80FA000008" + kPinBlock;

// Takes the permission bits, including setuid, setgid and sticky, through the 07777 mask; gives 0
// when `stat` fails, so a missing file never passes a check for 0600.
unsigned Mode(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Keeps, in their order, the lines that contain `part` anywhere.
Strings Containing(const Strings& lines, const std::string& part)
{
    Strings found;
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos)
            found.push_back(line);
    return found;
}

// One reader driver for the parameterised trace test. The 16 stars in `cryptogramAnswer` stand for
// the 8-byte cryptogram; what sits before or after them in the answer line differs by maker.
struct Driver {
    const char* name;  // the maker's name in the stand-ins' trace
    std::function<std::unique_ptr<Reader>()> make;
    const char* cryptogramAnswer;  // how the stand-in's trace ends the answer to 80 FA
};

void PrintTo(const Driver& driver, std::ostream* out) { *out << driver.name; }

// Fixture shared by the trace tests. Cards are inserted into `world` before `Start` opens COM1,
// and `TearDown` closes the port only when `Open` gave a positive handle.
class TracedReader : public testing::Test {
protected:
    void Start(std::unique_ptr<Reader> made)
    {
        reader = std::move(made);
        // A null `CHexToBin` means the maker's library was not loaded, which is what `DriverTest`
        // shows with an empty driver path.
        ASSERT_NE(reader->CHexToBin, nullptr) << "libwdcrwv.so not found";
        handle = reader->Open("COM1", 9600, 'E');
        ASSERT_GT(handle, 0);
    }
    void TearDown() override
    {
        if (reader && handle > 0)
            reader->Close(handle);
    }
    void InsertCards()
    {
        world.Insert("COM1", false, CardFamily::Watchdata);
        sim::NewCardOptions psam;
        psam.family = CardFamily::Psam;
        psam.terminal = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
        sim::CardKey irk;
        irk.type = sim::KeyType::Irk;
        irk.id = 0x09;
        irk.value = kIrk;
        psam.psamKeys = {irk};
        world.Insert("COM1", true, psam);
    }
    // Selects the slot before resetting, so every later `Send` goes to that slot; the ATR itself
    // is not kept.
    int Reset(std::uint8_t slot)
    {
        reader->SelectSlot(handle, slot);
        std::uint8_t atrLength = 0;
        std::uint8_t atr[64] = {};
        return reader->ResetCard(handle, &atrLength, atr);
    }
    // Zeroing first means a call that writes no response length reads as 0 afterwards.
    int Send(const std::string& commands)
    {
        responseLength = 0;
        return reader->SendCommands(handle, commands.c_str(), &responseLength, response);
    }

    ReaderWorld world;
    std::unique_ptr<Reader> reader;
    int handle = 0;
    std::uint8_t responseLength = 0;
    // 256 bytes is the most a `uint8_t` response length can describe.
    std::uint8_t response[256] = {};
};

class EveryDriver : public TracedReader, public testing::WithParamInterface<Driver> {};

// The PSAM encrypts a new PIN block: both traces show the commands and the
// status words, neither the block nor the cryptogram.
TEST_P(EveryDriver, BothTracesNameTheSlotAndHideThePinBlockAndItsCryptogram)
{
    InsertCards();
    Start(GetParam().make());
    ASSERT_EQ(Reset(kUserSlot), 0x9000);
    // The space makes the string malformed, so it is refused with 0xFFFF. Together with the card's
    // refusal just after, the test expects exactly one user-slot line marked "!".
    ASSERT_EQ(Send("0108002000000312345 6"), 0xFFFF);  // not well formed: refused
    EXPECT_NE(Send("01080020000003123456"), 0x9000);  // no PIN on this card: refused
    ASSERT_EQ(Reset(kPsamSlot), 0x9000);
    ASSERT_EQ(Send(kEncryptPinBlock), 0x9000);
    ASSERT_EQ(responseLength, 8);

    const Strings lines = world.CommandTrace();
    EXPECT_EQ(Containing(lines, " COM1 user ! ").size(), 1u);
    // VERIFY keeps its header and Lc 03 in the trace, while the three PIN bytes become six stars.
    EXPECT_EQ(Containing(lines, " COM1 user > 0020000003******").size(), 1u);
    EXPECT_EQ(Containing(lines, " COM1 psam > BFDE280910").size(), 1u);
    // The 8-byte PIN block is masked as 16 stars after the visible header and Lc 08.
    EXPECT_EQ(Containing(lines, " COM1 psam > 80FA000008****************").size(), 1u);
    // The answer shows the status word, then 16 stars for the 8-byte cryptogram that
    // `responseLength` reported.
    EXPECT_EQ(Containing(lines, " COM1 psam < 9000 ****************").size(), 1u);

    const std::string cryptogram = HexText::FromBytes(response, responseLength);
    const Strings wire = world.Trace();
    // Lines in the maker-level trace start with the driver's name, so this picks the PSAM answers
    // of the driver under test.
    const Strings wireAnswer = Containing(wire, std::string(GetParam().name) + " COM1 psam < ");
    ASSERT_FALSE(wireAnswer.empty());
    EXPECT_TRUE(wireAnswer.back().ends_with(GetParam().cryptogramAnswer)) << wireAnswer.back();
    // Neither the library's trace nor the wire trace may hold the PIN, the run from the PIN block,
    // or the cryptogram's hex.
    for (const Strings& trace : {lines, wire}) {
        EXPECT_TRUE(Containing(trace, "123456").empty());
        EXPECT_TRUE(Containing(trace, "65432180").empty());
        EXPECT_TRUE(Containing(trace, cryptogram).empty());
    }
    // Both trace files must end up readable and writable by their owner alone.
    EXPECT_EQ(Mode(world.CommandTracePath()), 0600u);
    EXPECT_EQ(Mode(world.TracePath()), 0600u);
}

INSTANTIATE_TEST_SUITE_P(
    Readers, EveryDriver,
    testing::Values(
        Driver{"MW", [] { return std::make_unique<MWReader>(); }, "****************9000**"},
        Driver{"WD", [] { return std::make_unique<WDReader>(); }, " ****************9000"},
        Driver{"CR", [] { return std::make_unique<CRReader>(); }, "0A****************9000"},
        Driver{"TE", [] { return std::make_unique<TEReader>(); }, " ****************9000"}),
    [](const testing::TestParamInfo<Driver>& info) { return std::string(info.param.name); });

// Each test starts with a Watchdata user card reset through the Watchdata driver, so the trace
// holds only the test's own commands.
class WatchdataTrace : public TracedReader {
protected:
    void SetUp() override
    {
        world.Insert("COM1", false, CardFamily::Watchdata);
        Start(std::make_unique<WDReader>());
        ASSERT_EQ(Reset(kUserSlot), 0x9000);
    }
};

TEST_F(WatchdataTrace, EachCommandAndAnswerIsOneLineWithTimePortSlotAndStatusWord)
{
    // A batch of SELECT 3F00 and a 4-byte GET CHALLENGE, followed by a separate SELECT of a
    // missing file that answers 6A82.
    ASSERT_EQ(Send("02" "0700A40000023F00" "050084000004"), 0x9000);
    EXPECT_EQ(Send("01" "0700A4000002ABCD"), 0x6A82);
    const std::string challenge = HexText::FromBytes(response, 4);

    // A UTC time to the millisecond, ending in Z, that must start each line.
    const std::string time = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)";
    const Strings lines = world.CommandTrace();
    // Six lines: one command line and one answer line for each of the three APDUs sent.
    ASSERT_EQ(lines.size(), 6u);
    // The SELECT answer may or may not carry data, but the challenge answer must carry 8 hex
    // digits (4 bytes), and the status word comes before any data.
    const std::vector<std::string> expected = {
        " COM1 user > 00A40000023F00", " COM1 user < 9000( [0-9A-F]+)?",
        " COM1 user > 0084000004",     " COM1 user < 9000 [0-9A-F]{8}",
        " COM1 user > 00A4000002ABCD", " COM1 user < 6A82"};
    // `regex_match` must match the whole line, so nothing extra may come before the time or after
    // the answer.
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(time + expected[i]))) << lines[i];
}

TEST_F(WatchdataTrace, MemoryCardCodesAreHidden)
{
    sim::NewCardOptions memory;
    memory.family = CardFamily::Memory;
    memory.code = {0xA5, 0xC3};
    world.Insert("COM1", false, memory);
    ASSERT_EQ(Reset(kUserSlot), 0x9000);
    EXPECT_EQ(reader->MemVerify(handle, 2, "A5C3"), 0x9000);
    EXPECT_EQ(reader->MemChangePin(handle, 2, "A5C3", "B7E9"), 0x9000);
    const Strings lines = world.CommandTrace();
    // VERIFY of the 2-byte code keeps its header and Lc 02, and the code shows as four stars.
    EXPECT_EQ(Containing(lines, " COM1 user > 0020000002****").size(), 1u);
    // The change command carries five data bytes, all masked, so neither the old code nor the new
    // one shows.
    EXPECT_EQ(Containing(lines, " COM1 user > 0024000005**********").size(), 1u);
    EXPECT_TRUE(Containing(lines, "A5C3").empty());
    EXPECT_TRUE(Containing(lines, "B7E9").empty());
}

// The file is removed so that this send creates it. With `umask(0)` nothing masks the mode at
// creation, so getting 0600 means the library sets the mode itself; the umask is restored before
// any expectation can fail.
TEST_F(WatchdataTrace, ANewFileIsOwnerOnlyWhateverTheUmask)
{
    std::filesystem::remove(world.CommandTracePath());
    const mode_t previous = umask(0);
    const int status = Send("01050084000004");
    umask(previous);
    EXPECT_EQ(status, 0x9000);
    EXPECT_EQ(Mode(world.CommandTracePath()), 0600u);
}

// Three lines means the earlier line was kept and the command and its answer were appended; the
// mode drops from 0644 to 0600.
TEST_F(WatchdataTrace, AnExistingFileOpenToOthersIsAppendedToAndTightened)
{
    std::ofstream(world.CommandTracePath()) << "earlier line\n";
    chmod(world.CommandTracePath().c_str(), 0644);
    ASSERT_EQ(Send("01050084000004"), 0x9000);
    const Strings lines = world.CommandTrace();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "earlier line");
    EXPECT_EQ(Mode(world.CommandTracePath()), 0600u);
}

// With the trace path being a symlink, the send must still succeed while the target's contents and
// its 0644 mode stay as they were.
TEST_F(WatchdataTrace, ASymbolicLinkIsNotFollowed)
{
    const std::string target = world.PortFolder("elsewhere.log");
    std::ofstream(target) << "untouched\n";
    chmod(target.c_str(), 0644);
    std::filesystem::remove(world.CommandTracePath());
    std::filesystem::create_symlink(target, world.CommandTracePath());
    EXPECT_EQ(Send("01050084000004"), 0x9000);

    std::ifstream in(target);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "untouched\n");
    EXPECT_EQ(Mode(target), 0644u);
}

// For each path the status words and response length must match a run with a working trace, and no
// message may be raised.
TEST_F(WatchdataTrace, ATraceThatCannotBeWrittenChangesNoResult)
{
    for (const std::string& path : {world.PortFolder("COM1"), world.PortFolder("none/at/all.log")}) {
        world.Set("SICARD_TRACE", path);
        EXPECT_EQ(Send("01050084000004"), 0x9000) << path;
        EXPECT_EQ(responseLength, 4) << path;
        EXPECT_EQ(Send("01" "0700A4000002ABCD"), 0x6A82) << path;
    }
    EXPECT_TRUE(world.Messages().empty());
}

// With "-" the lines go to standard error, which gtest captures here, in the same format as the
// file lines.
TEST_F(WatchdataTrace, ADashWritesToStandardError)
{
    world.Set("SICARD_TRACE", "-");
    testing::internal::CaptureStderr();
    const int status = Send("01050084000004");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0x9000);
    EXPECT_NE(err.find(" COM1 user > 0084000004\n"), std::string::npos) << err;
    EXPECT_NE(err.find(" COM1 user < 9000 "), std::string::npos) << err;
}

}  // namespace
