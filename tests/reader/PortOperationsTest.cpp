// Opening and closing the port, resetting the card and the reader settings,
// through the exported functions of the card library as a host loads it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "HostLibrary.h"
#include "ReaderWorld.h"

namespace {

using sim::CardFamily;

// Model indices as written to READERTYPE and as the dialog's modelIndex: kCret (2) becomes
// "READERTYPE=2", and entry 2 of the dialog's model texts is the CRET reader.
constexpr int kMingwah = 0, kWatchdata = 1, kCret = 2, kTecsun = 3;
// Port ids for the dialog's answer; the tests pair kCom1 with "PORT=COM1" and kUsb2 with
// "PORT=USB2" in the stored file.
constexpr int kCom1 = 4002, kCom2 = 4003, kUsb1 = 4015, kUsb2 = 4016;

class PortOperationsTest : public testing::Test {
protected:
    // Each helper fetches the exported function from host by name and calls it at once, so a test
    // reads like a host calling the library.
    int OpenPort() { return host.Get<int (*)()>("OpenPort")(); }
    int ClosePort() { return host.Get<int (*)()>("ClosePort")(); }
    int ReaderSet() { return host.Get<int (*)()>("ReaderSet")(); }
    int ReaderReset()
    {
        // Seeded with a value no reset yields, so a test can tell that the library wrote the
        // length; a memory card must bring it to 0.
        atrLength = 0xEE;
        return host.Get<int (*)(unsigned char*, unsigned char*)>("ReaderReset")(&atrLength, atr);
    }
    int GetResetInfo(const char* serial)
    {
        // Fills the first 26 bytes with '#' and leaves the last one '\0', so a failed call shows
        // as 26 '#' and info[26] stays the terminator unless the library writes past 26
        // characters.
        std::memset(info, '#', sizeof info - 1);
        return host.Get<int (*)(const char*, char*)>("GetResetInfo")(serial, info);
    }
    // Takes exactly 26 characters whether or not the library wrote a terminator.
    std::string Info() const { return std::string(info, 26); }

    // The operator's next answer in the reader settings dialog.
    void Answer(int modelIndex, int portId, int button = TOLVAR_ANSWER_OK)
    {
        // Answer and button go into two parallel queues; a test queues one pair for each dialog it
        // expects, and with none queued the dialog ends without OK.
        TolvarReaderDialog answer{};
        answer.modelIndex = modelIndex;
        answer.portId = portId;
        host.readerDialogAnswers.push_back(answer);
        host.readerDialogButtons.push_back(button);
    }
    std::vector<std::string> Messages() const
    {
        // Only the texts are compared here; a message's kind is checked on host.messages directly.
        std::vector<std::string> texts;
        for (const auto& message : host.messages)
            texts.push_back(message.text);
        return texts;
    }
    void UseReader(int type, const std::string& port = "COM1")
    {
        world.WriteIni("[READER]\nPORT=" + port + "\nREADERTYPE=" + std::to_string(type) + "\n");
    }

    // Declared before host, so world is constructed first and destroyed last.
    ReaderWorld world;
    HostLibrary host;
    unsigned char atrLength = 0;
    unsigned char atr[64] = {};
    // 26 characters of reset information plus the terminator.
    char info[27] = {};
};

using Texts = std::vector<std::string>;

// ---- The settings file ----------------------------------------------------

TEST_F(PortOperationsTest, WithoutSettingsFileTheDialogAnswerOpensThePortAndIsStored)
{
    // The card sits on COM1, the port the dialog answer picks, so the reset after opening finds
    // it.
    world.Insert("COM1", false, CardFamily::Cret12);
    Answer(kCret, kCom1);
    EXPECT_EQ(OpenPort(), 1);
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(host.readerDialogsShown.size(), 1u);
    EXPECT_STREQ(host.readerDialogsShown[0].modelTexts[2], "卡来通CRET");
    EXPECT_EQ(world.ReadIni(), "[READER]\nPORT=COM1\nREADERTYPE=2\n");
    EXPECT_EQ(ReaderReset(), 1);
    EXPECT_EQ(ClosePort(), 1);
}

TEST_F(PortOperationsTest, WithoutSettingsFileACancelledDialogOpensNothing)
{
    // No answer is queued, so the dialog is cancelled: nothing opens, no file is written and
    // ClosePort has no port to close.
    EXPECT_EQ(OpenPort(), 0);
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(std::filesystem::exists(world.IniPath()));
    EXPECT_EQ(ClosePort(), 0);
}

TEST_F(PortOperationsTest, SettingsFileThatCannotBeCreatedIsReported)
{
    // A settings path under a plain file can never be created.
    world.WriteIni("");
    // WriteIni("") makes IniPath a plain file, and the settings path now points beneath it.
    world.Set("SICARD_INI", world.IniPath() + "/SiCard.ini");
    Answer(kWatchdata, kCom1);
    EXPECT_EQ(OpenPort(), 1);  // the port is open all the same
    Answer(kWatchdata, kCom2);
    EXPECT_EQ(ReaderSet(), 0);
    // The first message comes from OpenPort failing to store its dialog answer; the second is
    // ReaderSet's question about the open port.
    EXPECT_EQ(Messages(), (Texts{"创建INI文件失败！", "端口处于打开状态，是否关闭后继续？"}));
    EXPECT_EQ(ClosePort(), 1);
    Answer(kWatchdata, kCom2);
    EXPECT_EQ(ReaderSet(), 0);
    EXPECT_EQ(Messages().back(), "创建INI文件失败！");
}

struct IniCase {
    const char* name;
    const char* ini;
    const char* message;  // null: the port opens without a message
};

// The port fixture with an IniCase per instance, so each settings text gets a fresh world and
// host.
class SettingsFileTest : public PortOperationsTest, public testing::WithParamInterface<IniCase> {};

TEST_P(SettingsFileTest, IsReadAndChecked)
{
    world.WriteIni(GetParam().ini);
    const int result = OpenPort();
    if (GetParam().message == nullptr) {
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(Messages().empty());
        EXPECT_TRUE(host.readerDialogsShown.empty());
        return;
    }
    // The settings dialog follows the message; cancelled, nothing opens.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Messages(), Texts{GetParam().message});
    EXPECT_EQ(host.readerDialogsShown.size(), 1u);
    EXPECT_EQ(world.ReadIni(), GetParam().ini);
}

const char* const kBadPort = "INI文件中的PORT值设置错误或读取INI文件出错!";
const char* const kBadType = "INI文件中的READERTYPE设置错误或读取INI文件出错!";

// Only the first four characters of PORT count ("COM1xyz" opens COM1), a missing READERTYPE is
// accepted, and a lower-case port is refused like an unknown one.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsFileTest,
    testing::Values(
        IniCase{"Valid", "[READER]\nPORT=USB1\nREADERTYPE=1\n", nullptr},
        IniCase{"PortCutToFourCharacters", "[READER]\nPORT=COM1xyz\nREADERTYPE=3\n", nullptr},
        IniCase{"TypeMissing", "[READER]\nPORT=COM2\n", nullptr},
        IniCase{"LowerCasePort", "[READER]\nPORT=com1\nREADERTYPE=0\n", kBadPort},
        IniCase{"PortMissing", "[READER]\nREADERTYPE=0\n", kBadPort},
        IniCase{"EmptyFile", "", kBadPort},
        IniCase{"UnknownPort", "[READER]\nPORT=LPT1\nREADERTYPE=0\n", kBadPort},
        IniCase{"TypeTooHigh", "[READER]\nPORT=COM1\nREADERTYPE=4\n", kBadType},
        IniCase{"TypeNegative", "[READER]\nPORT=COM1\nREADERTYPE=-1\n", kBadType}),
    [](const testing::TestParamInfo<IniCase>& info) { return std::string(info.param.name); });

TEST_F(PortOperationsTest, InvalidSettingsAreReplacedByTheDialogAnswer)
{
    // Lines outside [READER] must survive the rewrite; only PORT and READERTYPE change.
    world.WriteIni("; counter 3\n[SM]\nIP=10.0.0.1\n[READER]\nPORT=COM1\nREADERTYPE=9\n");
    world.Insert("COM2", false, CardFamily::Tecsun8649);
    Answer(kTecsun, kUsb2);
    EXPECT_EQ(OpenPort(), 1);
    EXPECT_EQ(Messages(), Texts{kBadType});
    EXPECT_EQ(world.ReadIni(),
              "; counter 3\n[SM]\nIP=10.0.0.1\n[READER]\nPORT=USB2\nREADERTYPE=3\n");
    // The card is on the simulated COM2, so a successful reset shows that the USB2 answer reaches
    // it.
    EXPECT_EQ(ReaderReset(), 1);  // the TECSUN reader reaches port 2
}

TEST_F(PortOperationsTest, MissingReaderTypeMeansTheMingwahReader)
{
    world.WriteIni("[READER]\nPORT=COM1\n");
    sim::NewCardOptions memory;
    memory.family = CardFamily::Memory;
    world.Insert("COM1", false, memory);
    // The Mingwah reader, with no READERTYPE given, resets the memory card with a zero-length
    // answer.
    ASSERT_EQ(OpenPort(), 1);
    EXPECT_EQ(ReaderReset(), 1);
    EXPECT_EQ(atrLength, 0);
    // Only the Mingwah library answers a failed processor reset with the
    // memory-card request.
    EXPECT_EQ(world.TraceWith("> 2012010100").size(), 1u);
    // The trace line names reader, port and slot, so the single request is seen to come from the
    // Mingwah library on the user slot.
    EXPECT_EQ(world.TraceWith("MW COM1 user > 2012010100").size(), 1u);
}

TEST_F(PortOperationsTest, SettingsDialogWithoutModelOrPortOpensNothing)
{
    // A model index of -1 is refused with the reader-type message; port id 0 stands for no port
    // button and makes the open fail.
    Answer(-1, kCom1);
    EXPECT_EQ(OpenPort(), 0);
    Answer(kWatchdata, 0);  // no port button: "UNKN"
    EXPECT_EQ(OpenPort(), 0);
    EXPECT_EQ(Messages(), (Texts{"读卡器类型不对！", "打开端口失败！"}));
    EXPECT_FALSE(std::filesystem::exists(world.IniPath()));
    EXPECT_EQ(ClosePort(), 0);
}

// ---- States -----------------------------------------------------------

TEST_F(PortOperationsTest, OpeningTwiceKeepsTheOpenPort)
{
    UseReader(kWatchdata);
    ASSERT_EQ(OpenPort(), 1);
    EXPECT_EQ(OpenPort(), 1);
    // The second OpenPort still returns 1 but reports the port already open; after one close a
    // second close returns 0 with its own message.
    EXPECT_EQ(Messages(), Texts{"端口已经打开!"});
    EXPECT_EQ(ClosePort(), 1);
    EXPECT_EQ(ClosePort(), 0);
    EXPECT_EQ(Messages(), (Texts{"端口已经打开!", "没有需要关闭的端口!"}));
}

TEST_F(PortOperationsTest, FailedCloseKeepsThePortOpen)
{
    UseReader(kMingwah);
    ASSERT_EQ(OpenPort(), 1);
    // Makes the reader's close fail; the port stays open, so the next OpenPort reports it already
    // open.
    world.Set("SICARD_READER_FAULT", "close");
    EXPECT_EQ(ClosePort(), 0);
    EXPECT_EQ(OpenPort(), 1);
    EXPECT_EQ(Messages(), (Texts{"关闭端口失败！", "端口已经打开!"}));
    world.Set("SICARD_READER_FAULT", std::nullopt);
    EXPECT_EQ(ClosePort(), 1);
}

TEST_F(PortOperationsTest, OpenFailureLeavesNoReader)
{
    UseReader(kCret, "COM3");
    // The open fails, and no reader is kept, so the reset that follows has no device.
    world.Set("SICARD_READER_FAULT", "open");
    EXPECT_EQ(OpenPort(), 0);
    EXPECT_EQ(ReaderReset(), 0);
    EXPECT_EQ(Messages(), (Texts{"打开端口失败！", "没有可复位的设备!"}));
}

TEST_F(PortOperationsTest, EveryResetFirstDropsTheCardDriver)
{
    UseReader(kWatchdata);
    world.Insert("COM1", false, CardFamily::Watchdata);
    // Without an open port the reset fails with "no device".
    EXPECT_EQ(ReaderReset(), 0);  // no port yet
    ASSERT_EQ(OpenPort(), 1);
    ASSERT_EQ(ReaderReset(), 1);
    EXPECT_EQ(GetResetInfo("111111111111"), 1);

    world.Remove("COM1", false);
    // The failed reset also drops the driver of the earlier good reset, so GetResetInfo then asks
    // for a reset instead of using the old card.
    EXPECT_EQ(ReaderReset(), 0);
    EXPECT_EQ(GetResetInfo("111111111111"), 0);
    EXPECT_EQ(ClosePort(), 1);
    EXPECT_EQ(ReaderReset(), 0);
    EXPECT_EQ(Messages(), (Texts{"没有可复位的设备!", "读卡器中没有插入卡!",
                                 "卡片没有复位，请执行复位操作!", "没有可复位的设备!"}));
}

TEST_F(PortOperationsTest, MemoryCardHasNoDriverAndIsRefusedByCardWork)
{
    UseReader(kWatchdata);
    sim::NewCardOptions memory;
    memory.family = CardFamily::Memory;
    world.Insert("COM1", false, memory);
    ASSERT_EQ(OpenPort(), 1);
    // A memory card resets with success but no answer bytes, and card work such as GetResetInfo is
    // then refused with the memory-card message.
    EXPECT_EQ(ReaderReset(), 1);
    EXPECT_EQ(atrLength, 0);
    EXPECT_EQ(GetResetInfo("111111111111"), 0);
    EXPECT_EQ(Messages(), Texts{"Memory卡无法执行该操作！"});

    // A processor card reset afterwards clears the memory-card state.
    world.Insert("COM1", false, CardFamily::Mingwah);
    EXPECT_EQ(ReaderReset(), 1);
    EXPECT_EQ(GetResetInfo("111111111111"), 1);
}

TEST_F(PortOperationsTest, EmptySlotIsReportedAsNoCardByEveryReader)
{
    // The same host opens and closes once per model, each reset failing on the empty slot, hence
    // four identical messages.
    for (int type : {kMingwah, kWatchdata, kCret, kTecsun}) {
        UseReader(type);
        ASSERT_EQ(OpenPort(), 1) << type;
        EXPECT_EQ(ReaderReset(), 0) << type;
        EXPECT_EQ(ClosePort(), 1) << type;
    }
    EXPECT_EQ(Messages(), Texts(4, "读卡器中没有插入卡!"));
}

TEST_F(PortOperationsTest, PortLockedByAnotherProcessCannotBeOpened)
{
    UseReader(kTecsun, "COM2");
    ASSERT_EQ(OpenPort(), 1);
    // The probe is a second process that inherits this environment; its OpenPort fails while this
    // process holds COM2, and it exits with that result, 0.
    const int status = std::system(SICARD_BIN_DIR "/reader_open_probe");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The probe's message is read from the shared message log, not from this host's messages.
    EXPECT_EQ(world.Messages(), Texts{"打开端口失败！"});
    EXPECT_EQ(ClosePort(), 1);
    // Once the port is closed here, the probe's OpenPort succeeds and it exits with 1.
    EXPECT_EQ(WEXITSTATUS(std::system(SICARD_BIN_DIR "/reader_open_probe")), 1);
}

// ---- Reader settings -------------------------------------------------------

TEST_F(PortOperationsTest, ReaderSetStoresTheChoiceAndKeepsTheRestOfTheFile)
{
    world.WriteIni("[SM]\nIP=10.0.0.1\n[READER]\nPORT=USB1\nREADERTYPE=0\n");
    Answer(kTecsun, kUsb2);
    EXPECT_EQ(ReaderSet(), 1);
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(host.readerDialogsShown.size(), 1u);
    // The dialog opens with the stored USB1 preselected before the answer changes it.
    EXPECT_EQ(host.readerDialogsShown[0].portId, kUsb1);  // the stored port is checked
    EXPECT_EQ(world.ReadIni(), "[SM]\nIP=10.0.0.1\n[READER]\nPORT=USB2\nREADERTYPE=3\n");
}

TEST_F(PortOperationsTest, ReaderSetCreatesTheSettingsFile)
{
    Answer(kMingwah, kCom2);
    EXPECT_EQ(ReaderSet(), 1);
    EXPECT_EQ(world.ReadIni(), "[READER]\nPORT=COM2\nREADERTYPE=0\n");
}

TEST_F(PortOperationsTest, ReaderSetCancelledChangesNothing)
{
    // With no answer queued the dialog is cancelled; the second call shows an explicit Cancel
    // button also stores nothing.
    EXPECT_EQ(ReaderSet(), 0);
    Answer(kCret, kCom1, TOLVAR_ANSWER_CANCEL);
    EXPECT_EQ(ReaderSet(), 0);
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(std::filesystem::exists(world.IniPath()));
}

TEST_F(PortOperationsTest, ReaderSetAsksBeforeClosingAnOpenPort)
{
    UseReader(kWatchdata);
    ASSERT_EQ(OpenPort(), 1);

    Answer(kMingwah, kCom2);
    // The answer to the question decides whether ReaderSet closes the open port and goes on;
    // Cancel leaves both port and file as they were.
    host.questionAnswer = TOLVAR_ANSWER_CANCEL;
    EXPECT_EQ(ReaderSet(), 0);
    EXPECT_EQ(Messages(), Texts{"端口处于打开状态，是否关闭后继续？"});
    EXPECT_EQ(host.messages[0].kind, TOLVAR_MESSAGE_QUESTION);
    EXPECT_EQ(world.ReadIni(), "[READER]\nPORT=COM1\nREADERTYPE=1\n");

    Answer(kMingwah, kCom2);
    host.questionAnswer = TOLVAR_ANSWER_OK;
    EXPECT_EQ(ReaderSet(), 1);
    EXPECT_EQ(world.ReadIni(), "[READER]\nPORT=COM2\nREADERTYPE=0\n");
    // ReaderSet closed the port, so there is nothing left to close.
    EXPECT_EQ(ClosePort(), 0);  // closed by ReaderSet
    world.Insert("COM2", false, CardFamily::Mingwah);
    EXPECT_EQ(OpenPort(), 1);  // with the new settings
    EXPECT_EQ(ReaderReset(), 1);
}

TEST_F(PortOperationsTest, ReaderSetWithoutModelClosesTheOpenPort)
{
    UseReader(kCret);
    ASSERT_EQ(OpenPort(), 1);
    // A dialog without a model still closes the open port but stores nothing.
    Answer(-1, kCom1);
    EXPECT_EQ(ReaderSet(), 0);
    EXPECT_EQ(Messages(), Texts{"读卡器类型不对！"});
    EXPECT_EQ(world.ReadIni(), "[READER]\nPORT=COM1\nREADERTYPE=2\n");
    // Nothing is left open: the port can be opened again.
    EXPECT_EQ(OpenPort(), 1);
    EXPECT_EQ(ClosePort(), 1);
}

// ---- Reset information ------------------------------------------------------

struct InfoCase {
    const char* name;
    CardFamily family;
    // The InsertWithAtr path is taken when atr is set, so the ATR markers rather than the family
    // decide the card.
    const char* atr;  // null: the family's own
    const char* info;
};

class ResetInfoTest : public PortOperationsTest, public testing::WithParamInterface<InfoCase> {};

TEST_P(ResetInfoTest, IsComposedForTheCardFamily)
{
    // The Mingwah reader serves every family, so only the card's answer to reset changes from case
    // to case.
    UseReader(kMingwah);
    if (GetParam().atr != nullptr)
        world.InsertWithAtr("COM1", GetParam().family, GetParam().atr);
    else
        world.Insert("COM1", false, GetParam().family);
    ASSERT_EQ(OpenPort(), 1);
    ASSERT_EQ(ReaderReset(), 1);
    // Only the first twelve serial characters are used: "1111111111112222" gives "111111111111"
    // after the 14-character family prefix, 26 in all.
    EXPECT_EQ(GetResetInfo("1111111111112222"), 1);
    EXPECT_EQ(Info(), GetParam().info);
    EXPECT_EQ(info[26], '\0');  // 26 characters, nothing after them
    EXPECT_TRUE(Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Families, ResetInfoTest,
    testing::Values(
        InfoCase{"Mingwah", CardFamily::Mingwah, nullptr, "00811820018638111111111111"},
        InfoCase{"Watchdata", CardFamily::Watchdata, nullptr, "00902955418693111111111111"},
        InfoCase{"Cret11", CardFamily::Cret11, nullptr, "8C00312E318643111111111111"},
        InfoCase{"Cret12", CardFamily::Cret12, nullptr, "9400312E328643111111111111"},
        InfoCase{"Tecsun", CardFamily::Tecsun8649, nullptr, "0081BF10028649111111111111"},
        // "0081" is tried before "8643": a TECSUN card.
        InfoCase{"BothMarkers", CardFamily::Cret11, "3B6B00008643008100000001",
                 "0081BF10028649111111111111"}),
    [](const testing::TestParamInfo<InfoCase>& info) { return std::string(info.param.name); });

TEST_F(PortOperationsTest, CretCardWithoutVersionHasNoResetInformation)
{
    UseReader(kWatchdata);
    // GetResetInfo fails on this answer to reset and leaves info untouched.
    world.InsertWithAtr("COM1", CardFamily::Cret11, "3B6B00008C00312E338643000003");
    ASSERT_EQ(OpenPort(), 1);
    ASSERT_EQ(ReaderReset(), 1);
    EXPECT_EQ(GetResetInfo("111111111111"), 0);
    EXPECT_EQ(Info(), std::string(26, '#'));
    EXPECT_EQ(Messages(), Texts{"无法识别卡片版本，不能生成复位信息!"});
}

TEST_F(PortOperationsTest, ResetInformationNeedsATwelveCharacterSerial)
{
    UseReader(kWatchdata);
    world.Insert("COM1", false, CardFamily::Watchdata);
    ASSERT_EQ(OpenPort(), 1);
    ASSERT_EQ(ReaderReset(), 1);
    // An 11-character serial and a null serial are both refused with the same message, and info
    // keeps its 26 '#'.
    EXPECT_EQ(GetResetInfo("11111111111"), 0);
    EXPECT_EQ(GetResetInfo(nullptr), 0);
    EXPECT_EQ(Info(), std::string(26, '#'));
    EXPECT_EQ(Messages(), Texts(2, "卡序列号不足12个字符!"));
}

}  // namespace
