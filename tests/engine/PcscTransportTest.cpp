// End to end over PC/SC: sicard-vicc serves a user card (answering as a
// T=0 card) and a PSAM to pcscd's vpcd readers, and the pcsc transport
// resets both and talks to them. Skipped when pcscd with the vpcd readers
// is not running (.ci/pcsc-setup.sh starts it).

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "CardFactory.h"
#include "ImageStore.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "Transport.h"
#include "ViccProcess.h"
#include "VpcdLock.h"
#include "text/HexText.h"

namespace {

using transport::kFailure;
using transport::kNoCard;
using transport::kOk;
using transport::Slot;

// Waits (bounded) until the slot reports `want`.
bool WaitFor(transport::Port& port, Slot slot, int want)
{
    for (int i = 0; i < 200; ++i) {
        if (port.Present(slot) == want) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

int Send(transport::Port& port, Slot slot, const std::string& hex, std::string* data = nullptr)
{
    const auto apdu = HexText::ToBytes(hex).value();
    std::vector<std::uint8_t> response;
    const int sw = port.Transmit(slot, apdu.data(), apdu.size(), response);
    if (data) {
        *data = HexText::FromBytes(response);
    }
    return sw;
}

TEST(PcscTransportTest, ResetsBothSlotsAndReadsThePsamTerminalNumber)
{
    ScopedEnv transportKind("SICARD_TRANSPORT_COM1", "pcsc");
    ScopedEnv userReader("SICARD_PCSC_COM1_USER", std::nullopt);
    ScopedEnv psamReader("SICARD_PCSC_COM1_PSAM", std::nullopt);
    auto port = transport::Port::Open("COM1");
    if (!port) {
        GTEST_SKIP() << "pcscd with the vpcd readers \"Virtual PCD 00 00\" and \"Virtual PCD 00 01\" "
                        "is not running (.ci/pcsc-setup.sh starts it)";
    }

    // Other test programs serve cards to the same two readers: one at a time.
    VpcdLock vpcd;
    ASSERT_TRUE(vpcd.Held()) << "another test kept the vpcd readers for minutes";

    TempDir dir;
    sim::NewCardOptions user;
    user.family = sim::CardFamily::Watchdata;
    user.layout = "sample";
    const sim::CardImage userImage = sim::CardFactory::Create(user);
    sim::ImageStore::Save(dir.File("user.json"), userImage);
    sim::NewCardOptions psam;
    psam.family = sim::CardFamily::Psam;
    psam.terminal = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    sim::ImageStore::Save(dir.File("psam.json"), sim::CardFactory::Create(psam));

    ViccProcess userCard(dir.File("user.json"), 35963, true);
    ViccProcess psamCard(dir.File("psam.json"), 35964, false);
    ASSERT_TRUE(WaitFor(*port, Slot::User, kOk)) << "the user card never appeared";
    ASSERT_TRUE(WaitFor(*port, Slot::Psam, kOk)) << "the PSAM never appeared";

    std::vector<std::uint8_t> atr;
    ASSERT_EQ(port->Reset(Slot::Psam, atr), kOk);
    EXPECT_EQ(HexText::FromBytes(atr), "3B6A00005053414D000000000007");
    ASSERT_EQ(port->Reset(Slot::User, atr), kOk);
    EXPECT_EQ(atr, userImage.atr);

    std::string data;
    EXPECT_EQ(Send(*port, Slot::Psam, "00A40000020016"), 0x9000);
    EXPECT_EQ(Send(*port, Slot::Psam, "00B0000006", &data), 0x9000);
    EXPECT_EQ(data, "112233445566");

    // T=0: the FCI arrives through 61xx and GET RESPONSE, the whole file
    // through 6Cxx and a repeated READ BINARY.
    EXPECT_EQ(Send(*port, Slot::User, "00A4040006D15600000501", &data), 0x9000);
    EXPECT_EQ(data, "6F088406D15600000501");
    EXPECT_EQ(Send(*port, Slot::User, "00A40000020015"), 0x9000);
    EXPECT_EQ(Send(*port, Slot::User, "00B0000000", &data), 0x9000);
    EXPECT_EQ(data, std::string(60, '0'));
    EXPECT_EQ(Send(*port, Slot::User, "00200001021122"), 0x9000);
    EXPECT_EQ(Send(*port, Slot::User, "00D6000002ABCD"), 0x9000);
    EXPECT_EQ(Send(*port, Slot::User, "00B0000002", &data), 0x9000);
    EXPECT_EQ(data, "ABCD");
    const sim::CardImage saved = sim::ImageStore::Load(dir.File("user.json"));
    EXPECT_EQ(saved.mf->Child(0xDF01)->Child(0x0015)->data[0], 0xAB);

    // The user card taken out in the middle: the next command fails.
    EXPECT_EQ(userCard.Stop(), 0);
    EXPECT_EQ(Send(*port, Slot::User, "00B0000002"), kFailure);
    EXPECT_TRUE(WaitFor(*port, Slot::User, kNoCard));
    EXPECT_EQ(Send(*port, Slot::Psam, "00B0000006", &data), 0x9000);
    EXPECT_EQ(psamCard.Stop(), 0);
}

TEST(PcscTransportTest, MissingReadersAreReported)
{
    ScopedEnv transportKind("SICARD_TRANSPORT_COM2", "pcsc");
    ScopedEnv userReader("SICARD_PCSC_COM2_USER", std::nullopt);
    ScopedEnv psamReader("SICARD_PCSC_COM2_PSAM", "No Such Reader 00 00");
    auto port = transport::Port::Open("COM2");
    if (!port) {
        GTEST_SKIP() << "pcscd with the vpcd reader \"Virtual PCD 00 00\" is not running";
    }
    // No PSAM reader: an empty PSAM slot, the user-card slot still usable.
    std::vector<std::uint8_t> atr;
    EXPECT_EQ(port->Present(Slot::Psam), kNoCard);
    EXPECT_EQ(port->Reset(Slot::Psam, atr), kNoCard);
    EXPECT_EQ(Send(*port, Slot::Psam, "00A40000023F00"), kNoCard);

    // No user-card reader: the port does not open.
    ScopedEnv missingUser("SICARD_PCSC_COM2_USER", "No Such Reader 00 00");
    EXPECT_FALSE(transport::Port::Open("COM2"));
}

}  // namespace
