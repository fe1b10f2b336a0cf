// End to end over PC/SC: two sicard-vicc serve a user card and a PSAM to
// pcscd's vpcd readers, and every reader model opens the port, resets each
// processor-card family and composes its reset information through the
// exported functions, then reads the PSAM's terminal number through the
// driver. (A memory card's answer to reset is no ISO answer, which pcscd
// refuses; memory cards are driven over the simulated ports.)
// Skipped when pcscd with the vpcd readers is not running
// (.ci/pcsc-setup.sh starts it).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "HostLibrary.h"
#include "ImageStore.h"
#include "ReaderWorld.h"
#include "ViccProcess.h"
#include "VpcdLock.h"
#include "reader/CRReader.h"
#include "reader/MWReader.h"
#include "reader/TEReader.h"
#include "reader/WDReader.h"
#include "text/HexText.h"

namespace {

using sim::CardFamily;

struct Model {
    const char* name;
    int readerType;
    std::function<std::unique_ptr<Reader>()> make;
};

void PrintTo(const Model& model, std::ostream* out) { *out << model.name; }

struct Family {
    CardFamily family;
    const char* resetInfoPrefix;
};

const Family kFamilies[] = {
    {CardFamily::Watchdata, "00902955418693"}, {CardFamily::Mingwah, "00811820018638"},
    {CardFamily::Cret11, "8C00312E318643"},    {CardFamily::Cret12, "9400312E328643"},
    {CardFamily::Tecsun0081, "0081BF10028649"}, {CardFamily::Tecsun8649, "0081BF10028649"},
};

const std::vector<std::uint8_t> kTerminal = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};

class PcscEndToEndTest : public testing::TestWithParam<Model> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vpcd.Held()) << "another test kept the vpcd readers too long";
        world.Set("SICARD_TRANSPORT_COM1", "pcsc");
        world.Set("SICARD_PCSC_COM1_USER", std::nullopt);
        world.Set("SICARD_PCSC_COM1_PSAM", std::nullopt);
        watcherHandle = watcher.Open("COM1", 9600, 'E');
        if (watcherHandle <= 0)
            GTEST_SKIP() << "pcscd with the vpcd readers \"Virtual PCD 00 00\" and "
                            "\"Virtual PCD 00 01\" is not running";
    }
    void TearDown() override
    {
        if (watcherHandle <= 0)
            return;
        userCard.reset();
        psamCard.reset();
        // The next test starts from empty readers.
        EXPECT_TRUE(WaitForSlot(kUserSlot, 0x6200));
        EXPECT_TRUE(WaitForSlot(kPsamSlot, 0x6200));
        watcher.Close(watcherHandle);
    }

    std::string UserImage() const { return world.PortFolder("COM1") + "/user.json"; }
    std::string PsamImage() const { return world.PortFolder("COM1") + "/psam.json"; }

    // Waits, a few seconds at most, until the slot reports `status`.
    bool WaitForSlot(std::uint8_t slot, int status)
    {
        watcher.SelectSlot(watcherHandle, slot);
        for (int i = 0; i < 200; ++i) {
            if (watcher.CardPresent(watcherHandle) == status)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Takes the user card out and serves a new card of the family, from a
    // sicard-vicc of its own, so that nothing of the old card lingers.
    void SwapUserCard(CardFamily family)
    {
        userCard.reset();
        ASSERT_TRUE(WaitForSlot(kUserSlot, 0x6200)) << "the user card was never taken out";
        world.Insert("COM1", false, family);
        userCard = std::make_unique<ViccProcess>(UserImage(), 35963, true);
        ASSERT_TRUE(WaitForSlot(kUserSlot, 0x9000)) << "the new user card never appeared";
    }

    VpcdLock vpcd;  // the vpcd readers are this test's alone while it runs
    ReaderWorld world;
    WDReader watcher;  // watches the two slots
    int watcherHandle = 0;
    std::unique_ptr<ViccProcess> userCard;
    std::unique_ptr<ViccProcess> psamCard;
};

TEST_P(PcscEndToEndTest, ResetsEveryCardFamilyAndReadsThePsam)
{
    world.Insert("COM1", false, kFamilies[0].family);
    sim::NewCardOptions psam;
    psam.family = CardFamily::Psam;
    psam.terminal = kTerminal;
    world.Insert("COM1", true, psam);
    // The user card answers as a T=0 card, the PSAM as a T=1 card.
    userCard = std::make_unique<ViccProcess>(UserImage(), 35963, true);
    psamCard = std::make_unique<ViccProcess>(PsamImage(), 35964, false);
    ASSERT_TRUE(WaitForSlot(kUserSlot, 0x9000)) << "the user card never appeared";
    ASSERT_TRUE(WaitForSlot(kPsamSlot, 0x9000)) << "the PSAM never appeared";

    {
        HostLibrary host;
        world.WriteIni("[READER]\nPORT=COM1\nREADERTYPE=" +
                       std::to_string(GetParam().readerType) + "\n");
        ASSERT_EQ(host.Get<int (*)()>("OpenPort")(), 1);
        const auto reset = host.Get<int (*)(unsigned char*, unsigned char*)>("ReaderReset");
        const auto resetInfo = host.Get<int (*)(const char*, char*)>("GetResetInfo");
        for (const Family& family : kFamilies) {
            SCOPED_TRACE(std::string(sim::CardFamilies::Name(family.family)));
            if (&family != &kFamilies[0])
                SwapUserCard(family.family);
            unsigned char atrLength = 0xEE;
            unsigned char atr[64] = {};
            ASSERT_EQ(reset(&atrLength, atr), 1);
            EXPECT_EQ(HexText::FromBytes(atr, atrLength), world.AtrOf("COM1", false));
            char info[27] = {};
            ASSERT_EQ(resetInfo("111111111111", info), 1);
            EXPECT_EQ(std::string(info), std::string(family.resetInfoPrefix) + "111111111111");
        }
        EXPECT_EQ(host.Get<int (*)()>("ClosePort")(), 1);
        EXPECT_TRUE(host.messages.empty());
    }

    // The PSAM slot through the driver and its maker's library.
    const auto reader = GetParam().make();
    const int handle = reader->Open("COM1", 9600, 'E');
    ASSERT_GT(handle, 0);
    reader->SelectSlot(handle, kPsamSlot);
    std::uint8_t atrLength = 0;
    std::uint8_t atr[64] = {};
    ASSERT_EQ(reader->ResetCard(handle, &atrLength, atr), 0x9000);
    EXPECT_EQ(HexText::FromBytes(atr, atrLength), world.AtrOf("COM1", true));
    std::uint8_t length = 0;
    std::uint8_t data[256] = {};
    ASSERT_EQ(reader->SendCommands(handle, "020700A4000002001605" "00B0000006", &length, data),
              0x9000);
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + length), kTerminal);
    reader->SelectSlot(handle, kUserSlot);
    EXPECT_EQ(reader->Close(handle), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Readers, PcscEndToEndTest,
    testing::Values(Model{"Mingwah", 0, [] { return std::make_unique<MWReader>(); }},
                    Model{"Watchdata", 1, [] { return std::make_unique<WDReader>(); }},
                    Model{"Cret", 2, [] { return std::make_unique<CRReader>(); }},
                    Model{"Tecsun", 3, [] { return std::make_unique<TEReader>(); }}),
    [](const testing::TestParamInfo<Model>& info) { return std::string(info.param.name); });

}  // namespace
