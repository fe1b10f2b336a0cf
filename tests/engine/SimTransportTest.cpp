// The sim transport through transport::Port: port folders and slots, the
// exclusive lock between processes, empty slots, cards taken out while in
// use, write-back, the mem transport (no write-back), and the test fault switch.

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "CardFactory.h"
#include "ImageStore.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "Transport.h"
#include "text/HexText.h"

namespace {

using transport::kFailure;
using transport::kNoCard;
using transport::kOk;
using transport::Slot;

class SimTransportTest : public ::testing::Test {
protected:
    // SICARD_SIM_DIR points at the temporary folder, and the transport and fault variables get no
    // value, so settings in the environment running the tests do not reach the cases; dir_ is
    // declared first, so its path exists here.
    SimTransportTest()
        : simDir_("SICARD_SIM_DIR", dir_.Path().string()),
          transport_("SICARD_TRANSPORT", std::nullopt),
          transportCom1_("SICARD_TRANSPORT_COM1", std::nullopt),
          fault_("SICARD_SIM_REMOVE_AFTER", std::nullopt)
    {
    }

    // A slot's card is the file <sim dir>/<port>/<slot>.json, where the slot is "user" or "psam"
    // in these tests.
    std::string CardPath(const std::string& port, const std::string& slot) const
    {
        return (dir_.Path() / port / (slot + ".json")).string();
    }

    // Saving a fresh image is all it takes to put a card in a slot, even while the port is open.
    void Insert(const std::string& port, const std::string& slot, sim::CardFamily family,
                const std::string& layout = "sample")
    {
        std::filesystem::create_directories(dir_.Path() / port);
        sim::NewCardOptions options;
        options.family = family;
        options.layout = layout;
        sim::ImageStore::Save(CardPath(port, slot), sim::CardFactory::Create(options));
    }

    static int Send(transport::Port& port, Slot slot, const std::string& hex,
                    std::string* data = nullptr)
    {
        const auto apdu = HexText::ToBytes(hex).value();
        // Seeded with one byte, so a test can see Transmit clear the response when the card gives
        // a status word alone.
        std::vector<std::uint8_t> response{0xEE};
        const int sw = port.Transmit(slot, apdu.data(), apdu.size(), response);
        if (data) {
            *data = HexText::FromBytes(response);
        }
        return sw;
    }

    // Whether another process can open the port now.
    static bool OpensInAnotherProcess(const std::string& port)
    {
        // The child tries to open the port and reports through its exit status; _exit skips the
        // static destructors and atexit handlers the child shares with the parent's test run.
        const pid_t child = fork();
        if (child == 0) {
            _exit(transport::Port::Open(port) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child killed by a signal counts as unable to open the port.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    TempDir dir_;
    ScopedEnv simDir_;
    ScopedEnv transport_;
    ScopedEnv transportCom1_;
    ScopedEnv fault_;
};

TEST_F(SimTransportTest, ResetsAndTalksToTheCardsOfBothSlots)
{
    Insert("COM1", "user", sim::CardFamily::Watchdata);
    Insert("COM1", "psam", sim::CardFamily::Psam);
    auto port = transport::Port::Open("COM1");
    ASSERT_TRUE(port);
    std::vector<std::uint8_t> atr;
    ASSERT_EQ(port->Reset(Slot::User, atr), kOk);
    EXPECT_EQ(HexText::FromBytes(atr), "3B6D000000902955418693000000000001");
    ASSERT_EQ(port->Reset(Slot::Psam, atr), kOk);
    EXPECT_EQ(HexText::FromBytes(atr), "3B6A00005053414D000000000007");

    std::string data;
    EXPECT_EQ(Send(*port, Slot::Psam, "00A40000020016"), 0x9000);
    // The PSAM image's file 0016 holds 000000000001 when no terminal is given.
    EXPECT_EQ(Send(*port, Slot::Psam, "00B0000006", &data), 0x9000);
    EXPECT_EQ(data, "000000000001");
    EXPECT_EQ(Send(*port, Slot::User, "00A4000002DF01"), 0x9000);
    EXPECT_EQ(Send(*port, Slot::User, "00B0960001", &data), 0x6981);
    EXPECT_EQ(data, "");  // a status word alone clears the response

    port->PowerOff(Slot::User);
    // Powering off one slot makes its next command fail with kFailure, not kNoCard; the card is
    // still present.
    EXPECT_EQ(Send(*port, Slot::User, "00A4000002DF01"), kFailure);
    EXPECT_EQ(Send(*port, Slot::Psam, "00B0000006"), 0x9000);  // the other slot keeps power
}

TEST_F(SimTransportTest, EmptySlotsAndUnknownPorts)
{
    auto port = transport::Port::Open("USB2");  // the folder is made on first use
    ASSERT_TRUE(port);
    EXPECT_TRUE(std::filesystem::is_directory(dir_.Path() / "USB2"));
    std::vector<std::uint8_t> atr;
    // An empty slot answers kNoCard to Present, Reset and Transmit alike.
    EXPECT_EQ(port->Present(Slot::User), kNoCard);
    EXPECT_EQ(port->Reset(Slot::User, atr), kNoCard);
    EXPECT_EQ(Send(*port, Slot::Psam, "00A40000020016"), kNoCard);

    Insert("USB2", "user", sim::CardFamily::Tecsun0081);
    EXPECT_EQ(port->Present(Slot::User), kOk);
    EXPECT_EQ(Send(*port, Slot::User, "00A40000023F00"), kFailure);  // not yet powered
    EXPECT_EQ(port->Reset(Slot::User, atr), kOk);
    EXPECT_EQ(Send(*port, Slot::User, "00A40000023F00"), 0x9000);

    // COM5 and lower-case com1 are refused, and so is COM3 once its transport variable names
    // "serial".
    EXPECT_FALSE(transport::Port::Open("COM5"));
    EXPECT_FALSE(transport::Port::Open("com1"));
    ScopedEnv bogus("SICARD_TRANSPORT_COM3", "serial");
    EXPECT_FALSE(transport::Port::Open("COM3"));
}

TEST_F(SimTransportTest, AnOpenPortIsLockedAgainstOtherProcesses)
{
    {
        // The lock lasts as long as `port` does; leaving the block closes it, and a child can then
        // open COM2.
        auto port = transport::Port::Open("COM2");
        ASSERT_TRUE(port);
        EXPECT_FALSE(OpensInAnotherProcess("COM2"));
        EXPECT_TRUE(OpensInAnotherProcess("COM4"));  // other ports are free
        EXPECT_FALSE(transport::Port::Open("COM2"));  // and in this process too
    }
    EXPECT_TRUE(OpensInAnotherProcess("COM2"));
}

TEST_F(SimTransportTest, CardTakenOutWhilePoweredFailsTheNextCommand)
{
    Insert("COM1", "user", sim::CardFamily::Cret11);
    auto port = transport::Port::Open("COM1");
    ASSERT_TRUE(port);
    std::vector<std::uint8_t> atr;
    ASSERT_EQ(port->Reset(Slot::User, atr), kOk);
    EXPECT_EQ(Send(*port, Slot::User, "00A4000002DF01"), 0x9000);

    // After the file is deleted while powered, the next command fails, and from then on the slot
    // reads as empty.
    std::filesystem::remove(CardPath("COM1", "user"));
    EXPECT_EQ(Send(*port, Slot::User, "00A40000020015"), kFailure);
    EXPECT_EQ(port->Present(Slot::User), kNoCard);
    EXPECT_EQ(port->Reset(Slot::User, atr), kNoCard);

    // Another card put in while the old one was powered is not the old one.
    Insert("COM1", "user", sim::CardFamily::Cret11);
    ASSERT_EQ(port->Reset(Slot::User, atr), kOk);
    // The file is replaced after the reset, so the powered card no longer matches it and the next
    // command fails; only a new reset brings in the Cret12 card and its ATR.
    Insert("COM1", "user", sim::CardFamily::Cret12);
    EXPECT_EQ(Send(*port, Slot::User, "00A40000023F00"), kFailure);
    ASSERT_EQ(port->Reset(Slot::User, atr), kOk);
    EXPECT_NE(HexText::FromBytes(atr).find("312E32"), std::string::npos);
}

TEST_F(SimTransportTest, ChangesReachTheImageFile)
{
    Insert("COM1", "user", sim::CardFamily::Tecsun8649);
    auto port = transport::Port::Open("COM1");
    ASSERT_TRUE(port);
    std::vector<std::uint8_t> atr;
    ASSERT_EQ(port->Reset(Slot::User, atr), kOk);
    EXPECT_EQ(Send(*port, Slot::User, "0020000003000000"), 0x63C2);
    // VERIFY with a wrong code leaves 2 tries, and the file already shows 2 while the port is
    // still open.
    EXPECT_EQ(sim::ImageStore::Load(CardPath("COM1", "user")).mf->KeyFile()->keys[0].triesLeft, 2);
}

TEST_F(SimTransportTest, TheMemTransportKeepsChangesInMemoryUntilThePortCloses)
{
    Insert("COM1", "user", sim::CardFamily::Tecsun8649);
    // With "mem" the card lives in memory while the port is open: tries fall from 3 to 2 to 1,
    // across a reset, while the file still holds 3.
    ScopedEnv mem("SICARD_TRANSPORT_COM1", "mem");
    std::vector<std::uint8_t> atr;
    {
        auto port = transport::Port::Open("COM1");
        ASSERT_TRUE(port);
        ASSERT_EQ(port->Reset(Slot::User, atr), kOk);
        EXPECT_EQ(Send(*port, Slot::User, "0020000003000000"), 0x63C2);
        ASSERT_EQ(port->Reset(Slot::User, atr), kOk);  // a reset keeps the card's memory
        EXPECT_EQ(Send(*port, Slot::User, "0020000003000000"), 0x63C1);
        EXPECT_EQ(sim::ImageStore::Load(CardPath("COM1", "user")).mf->KeyFile()->keys[0].triesLeft,
                  3);
    }
    // The reopened port starts from the file's 3 tries, so the first wrong VERIFY answers 63C2
    // again.
    auto port = transport::Port::Open("COM1");  // the card as its file holds it
    ASSERT_TRUE(port);
    ASSERT_EQ(port->Reset(Slot::User, atr), kOk);
    EXPECT_EQ(Send(*port, Slot::User, "0020000003000000"), 0x63C2);
}

TEST_F(SimTransportTest, AnImageRewrittenInPlaceIsTheCardOfTheNextReset)
{
    Insert("COM1", "user", sim::CardFamily::Watchdata);
    Insert("COM2", "user", sim::CardFamily::Tecsun0081);
    auto port = transport::Port::Open("COM1");
    ASSERT_TRUE(port);
    std::vector<std::uint8_t> first;
    ASSERT_EQ(port->Reset(Slot::User, first), kOk);
    {
        // Same file, same inode, new contents: as an editor saves it.
        std::ifstream other(CardPath("COM2", "user"));
        // Truncating and rewriting keeps the inode; the next reset must still answer with the ATR
        // of COM2's image.
        std::ofstream(CardPath("COM1", "user"), std::ios::trunc) << other.rdbuf();
    }
    std::vector<std::uint8_t> second;
    ASSERT_EQ(port->Reset(Slot::User, second), kOk);
    EXPECT_NE(second, first);
    EXPECT_EQ(second, sim::ImageStore::Load(CardPath("COM2", "user")).atr);
}

TEST_F(SimTransportTest, BrokenImageFailsTheReset)
{
    std::filesystem::create_directories(dir_.Path() / "COM1");
    // A JSON document cut off after its first key.
    std::ofstream(CardPath("COM1", "user")) << "{\"format\":";
    auto port = transport::Port::Open("COM1");
    ASSERT_TRUE(port);
    std::vector<std::uint8_t> atr;
    // The file exists, so Present reports a card; only reading the image at reset fails.
    EXPECT_EQ(port->Present(Slot::User), kOk);
    EXPECT_EQ(port->Reset(Slot::User, atr), kFailure);
    EXPECT_EQ(Send(*port, Slot::User, "00A40000023F00"), kFailure);
}

TEST_F(SimTransportTest, FaultSwitchTakesTheCardOutAfterNCommands)
{
    Insert("COM1", "user", sim::CardFamily::Watchdata);
    Insert("COM1", "psam", sim::CardFamily::Psam);
    // "user:2" lets two user commands through; the third fails as if the card were removed, while
    // the PSAM slot goes on working and the file stays.
    ScopedEnv fault("SICARD_SIM_REMOVE_AFTER", "user:2");
    auto port = transport::Port::Open("COM1");
    ASSERT_TRUE(port);
    std::vector<std::uint8_t> atr;
    ASSERT_EQ(port->Reset(Slot::User, atr), kOk);
    ASSERT_EQ(port->Reset(Slot::Psam, atr), kOk);
    EXPECT_EQ(Send(*port, Slot::User, "00A40000023F00"), 0x9000);
    EXPECT_EQ(Send(*port, Slot::User, "00A4000002DF01"), 0x9000);
    EXPECT_EQ(Send(*port, Slot::User, "00A40000020015"), kFailure);
    EXPECT_EQ(port->Present(Slot::User), kNoCard);
    EXPECT_EQ(port->Reset(Slot::User, atr), kNoCard);
    EXPECT_EQ(Send(*port, Slot::Psam, "00A40000020016"), 0x9000);
    EXPECT_TRUE(std::filesystem::exists(CardPath("COM1", "user")));  // the image stays

    // A value with no count makes Open fail.
    ScopedEnv bad("SICARD_SIM_REMOVE_AFTER", "user");
    EXPECT_FALSE(transport::Port::Open("COM2"));
}

// A damaged card image makes the reset fail like a card that does not
// answer: the warning names the file, never a value from it.
TEST_F(SimTransportTest, AMalformedImageFailsTheResetWithoutQuotingIt)
{
    std::filesystem::create_directories(dir_.Path() / "COM1");
    const std::string images[] = {
        R"({"format":"sicard-card","version":1e400,"family":"watchdata"})",
        R"({"format":"sicard-card","version":1,"family":"watchdata","atr":"3B00","initial_key":"24BA0BF6C1D2E3F4051627384)",
    };
    for (const std::string& image : images) {
        // Each image is written over the same file, and a new port is opened for it.
        std::ofstream(CardPath("COM1", "user"), std::ios::trunc) << image;
        auto port = transport::Port::Open("COM1");
        ASSERT_TRUE(port);
        std::vector<std::uint8_t> atr;
        // The warning is captured from stderr so the test can check that it names the path and
        // quotes nothing of the key.
        testing::internal::CaptureStderr();
        EXPECT_EQ(port->Reset(Slot::User, atr), kFailure);
        const std::string warning = testing::internal::GetCapturedStderr();
        EXPECT_NE(warning.find(CardPath("COM1", "user")), std::string::npos) << warning;
        EXPECT_EQ(warning.find("24BA0BF6"), std::string::npos) << warning;
    }
}

}  // namespace
