// Pieces of the link that the exports do not reach on their own: the key
// location text, the process keys of a purse load, the settings dialog
// model and the time-out settings of the TCP client.
#include <gtest/gtest.h>

#include <deque>

#include "Oracle.h"
#include "RecordingFrontEnd.h"
#include "ScopedEnv.h"
#include "SmSimulator.h"
#include "platform/TcpClient.h"
#include "sm/SMWork.h"
#include "ui/SMSetup.h"

namespace {

// A factor of 16 hex digits, which becomes 8 bytes once converted.
constexpr const char* kDiv = "0011223344556677";
constexpr const char* kProc = "A1B2C3D400058000";  // random, online counter, 80 00

TEST(SmKeyLocation, FollowsTheMachinesNumbering)
{
    // Lower-case hex gives the same location as upper case, an empty index the same as 0000, and a
    // non-hex index gives 00000.
    const struct {
        const char* keyIndex;
        const char* location;
    } cases[] = {
        {"0000", "00001"}, {"000A", "00101"}, {"000a", "00101"}, {"0101", "02508"},
        {"0140", "10001"}, {"FFFF", "42506"}, {"", "00001"},     {"00G0", "00000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SMWork::KeyLocation(c.keyIndex), c.location) << c.keyIndex;
}

std::string ExpectedProcessKey()
{
    // The reference value: master key 000A diversified with kDiv, then kProc triple-DES encrypted
    // under that key, as hex.
    const auto dlk = OpenSslDes::Diversify(oracle::MasterKey("000A"), OpenSslDes::FromHex(kDiv));
    return OpenSslDes::ToHex(OpenSslDes::TripleDes(dlk, OpenSslDes::FromHex(kProc)));
}

TEST(SmProcessKey, BothModelsGiveTheLoadSessionKeyOfTheCard)
{
    RecordingFrontEnd::Guard recorder;
    SmSimulator machine30({"--mode", "30"});
    SmSimulator machine56({"--mode", "56"});
    SMWork work;

    ASSERT_EQ(work.ConnectToHostByParm("127.0.0.1", machine30.Port(), 1, 2), 1);
    // 16 hex characters plus the terminator.
    char key30[17] = {};
    ASSERT_EQ(work.GetProcessKey("000A", kDiv, kProc, key30), 1);
    EXPECT_EQ(key30, ExpectedProcessKey());
    // B0 91, eight zeros, index 00 0A, a 0x01, then the 8 factor bytes, 00 08 and the 8
    // process-data bytes: 31 bytes in one request.
    oracle::Bytes expected = {0xB0, 0x91, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x0A, 0x01};
    for (std::uint8_t b : OpenSslDes::FromHex(kDiv))
        expected.push_back(b);
    expected.insert(expected.end(), {0x00, 0x08});
    for (std::uint8_t b : OpenSslDes::FromHex(kProc))
        expected.push_back(b);
    EXPECT_EQ(machine30.Requests(), std::vector<oracle::Bytes>{expected});

    // The same SMWork connects anew, and the new connection replaces the model-30 one.
    ASSERT_EQ(work.ConnectToHostByParm("127.0.0.1", machine56.Port(), 2, 2), 1);
    char key56[17] = {};
    ASSERT_EQ(work.GetProcessKey("000A", kDiv, kProc, key56), 1);
    EXPECT_EQ(key56, ExpectedProcessKey());
    EXPECT_EQ(machine56.TextRequests(),
              (std::vector<std::string>{std::string("10000101") + kDiv, std::string("C20") + kProc}));
    EXPECT_TRUE(recorder->messages.empty());
}

// A process-key answer too short for the key is awaited until the
// receive time-out.
TEST(SmProcessKey, RefusalsAndShortAnswersFailWithOneMessage)
{
    ScopedEnv timeout("SICARD_SM_RECEIVE_TIMEOUT", "1");
    RecordingFrontEnd::Guard recorder;
    SmSimulator machine30({"--mode", "30"});
    SmSimulator shortMachine56({"--mode", "56", "--fault", "truncate=10"});
    SMWork work;
    char key[17] = {};
    ASSERT_EQ(work.ConnectToHostByParm("127.0.0.1", machine30.Port(), 1, 2), 1);
    EXPECT_EQ(work.GetProcessKey("0001", kDiv, kProc, key), 0);   // not a load key
    EXPECT_EQ(work.GetProcessKey("000A", "0011", kProc, key), 0);  // factor too short
    ASSERT_EQ(work.ConnectToHostByParm("127.0.0.1", shortMachine56.Port(), 2, 2), 1);
    EXPECT_EQ(work.GetProcessKey("000A", kDiv, kProc, key), 0);
    EXPECT_STREQ(key, "");
    // One message per failed call: the machine's code, the local factor check, and the receive
    // failure of the cut answer.
    ASSERT_EQ(recorder->messages.size(), 3u);
    EXPECT_EQ(recorder->messages[0].text, "三零所加密机返回值错误！错误编号为：0x86");
    EXPECT_EQ(recorder->messages[1].text, "分散因子错误，应为16位十六进制数！");
    EXPECT_EQ(recorder->messages[2].text, "无法接受加密机数据!");
    // The too-short factor was refused before sending, so model 30 saw only the first request.
    EXPECT_EQ(machine30.Requests().size(), 1u);
}

// A front end that answers the encryption-machine dialog from a script.
class ScriptedDialog final : public platform::UiFrontEnd {
public:
    // One scripted answer: the button to return and the values written into the dialog before it
    // is returned.
    struct Step {
        int button;
        std::array<int, 4> address;
        const char* port;
        int modeIndex, modelIndex;
    };
    std::deque<Step> script;
    // Each dialog as handed in, recorded before the step overwrites its fields.
    std::vector<TolvarSmDialog> shown;

    int MessageBox(TolvarMessageKind, const std::string&) override { return TOLVAR_ANSWER_OK; }
    int ReaderDialog(TolvarReaderDialog&) override { return TOLVAR_ANSWER_CANCEL; }
    int SmDialog(TolvarSmDialog& dialog) override
    {
        shown.push_back(dialog);
        // An exhausted script cancels, so a dialog that keeps reopening ends instead of looping.
        if (script.empty())
            return TOLVAR_ANSWER_CANCEL;
        const Step step = script.front();
        script.pop_front();
        for (int i = 0; i < 4; ++i)
            dialog.addressFields[i] = step.address[static_cast<std::size_t>(i)];
        // snprintf cuts a port text that is too long to fit the buffer and always terminates it.
        std::snprintf(dialog.portText, sizeof dialog.portText, "%s", step.port);
        dialog.modeIndex = step.modeIndex;
        dialog.modelIndex = step.modelIndex;
        return step.button;
    }
};

class SMSetupModel : public ::testing::Test {
protected:
    // OperatorUi owns the front end; dialog is a borrowed pointer, valid until the destructor
    // removes the front end.
    SMSetupModel()
    {
        auto front = std::make_unique<ScriptedDialog>();
        dialog = front.get();
        platform::OperatorUi::SetFrontEnd(std::move(front));
    }
    ~SMSetupModel() override { platform::OperatorUi::SetFrontEnd(nullptr); }
    ScriptedDialog* dialog;
};

TEST_F(SMSetupModel, AddressTextFromTheFourFields)
{
    // Empty fields (-1) become 0, and values above 255 are clamped to 255.
    const struct {
        std::array<int, 4> fields;
        const char* text;
    } cases[] = {
        {{-1, -1, -1, -1}, "0.0.0.0"},
        {{255, 255, 255, 255}, "255.255.255.255"},
        {{192, 168, -1, 7}, "192.168.0.7"},
        {{300, 0, 0, 1}, "255.0.0.1"},
    };
    for (const auto& c : cases) {
        dialog->script.push_back({TOLVAR_ANSWER_OK, c.fields, "0", 0, 0});
        SMSetup setup;
        ASSERT_TRUE(setup.DoModal());
        EXPECT_STREQ(setup.ipText, c.text);
    }
}

TEST_F(SMSetupModel, NoChoiceHandsOverMinusOne)
{
    // The -1 indices and the negative port pass through unchanged.
    dialog->script.push_back({TOLVAR_ANSWER_OK, {1, 2, 3, 4}, "-7", -1, -1});
    SMSetup setup;
    ASSERT_TRUE(setup.DoModal());
    EXPECT_EQ(setup.smTypeIndex, -1);
    EXPECT_EQ(setup.modeIndex, -1);
    EXPECT_EQ(setup.portNumber, -7);
    ASSERT_EQ(dialog->shown.size(), 1u);
    // The dialog opens with no mode chosen, empty address fields and its address caption.
    EXPECT_EQ(dialog->shown[0].modeIndex, -1);
    EXPECT_EQ(dialog->shown[0].addressFields[0], -1);
    EXPECT_STREQ(dialog->shown[0].addressCaption, "IP地址");
}

TEST_F(SMSetupModel, PortThatIsNotAnIntegerKeepsTheDialogOpen)
{
    // Five texts that are not integers, including an overflowing one and a sign alone, each reopen
    // the dialog; the leading space in " 6000" is accepted.
    for (const char* port : {"abc", "", "12x", "99999999999", "+"})
        dialog->script.push_back({TOLVAR_ANSWER_OK, {1, 1, 1, 1}, port, 1, 0});
    dialog->script.push_back({TOLVAR_ANSWER_OK, {1, 1, 1, 1}, " 6000", 1, 0});
    SMSetup setup;
    ASSERT_TRUE(setup.DoModal());
    EXPECT_EQ(setup.portNumber, 6000);
    // Model index 0 and mode index 1 come back as smTypeIndex 0 and modeIndex 1.
    EXPECT_EQ(setup.smTypeIndex, 0);
    EXPECT_EQ(setup.modeIndex, 1);
    ASSERT_EQ(dialog->shown.size(), 6u);
    // The first showing has no notice, and each reopening carries the integer prompt.
    EXPECT_EQ(dialog->shown[0].notice, nullptr);
    for (std::size_t i = 1; i < dialog->shown.size(); ++i)
        EXPECT_STREQ(dialog->shown[i].notice, "请输入一个整数。");
}

TEST_F(SMSetupModel, CancelHandsOverNothing)
{
    // A rejected port reopens the dialog, and the cancel that follows hands back none of its
    // values.
    dialog->script.push_back({TOLVAR_ANSWER_OK, {1, 1, 1, 1}, "x", 1, 0});
    dialog->script.push_back({TOLVAR_ANSWER_CANCEL, {9, 9, 9, 9}, "5", 1, 1});
    SMSetup setup;
    EXPECT_FALSE(setup.DoModal());
    EXPECT_EQ(setup.portNumber, 0);
    EXPECT_EQ(setup.smTypeIndex, -1);
}

TEST(TcpClientTimeouts, ReadFromTheEnvironmentWithGenerousDefaults)
{
    const struct {
        const char* value;
        int connect;
    } cases[] = {{nullptr, 30}, {"5", 5}, {"0", 0}, {"abc", 30}, {"-3", 30}, {"", 30}};
    for (const auto& c : cases) {
        ScopedEnv connect("SICARD_SM_CONNECT_TIMEOUT",
                          c.value ? std::optional<std::string>(c.value) : std::nullopt);
        ScopedEnv receive("SICARD_SM_RECEIVE_TIMEOUT",
                          c.value ? std::optional<std::string>(c.value) : std::nullopt);
        EXPECT_EQ(platform::TcpClient::ConnectTimeoutSeconds(), c.connect) << (c.value ? c.value : "unset");
        // The receive time-out follows the same value, but its default is 60.
        EXPECT_EQ(platform::TcpClient::ReceiveTimeoutSeconds(), c.connect == 30 ? 60 : c.connect);
    }
}

}  // namespace
