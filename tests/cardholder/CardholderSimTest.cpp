// The cardholder and PSAM operations end to end on simulated cards: PINs,
// files and access conditions really checked by the card engine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CardholderCalls.h"
#include "SimulatedCounter.h"

using Strings = std::vector<std::string>;

namespace {

class CardholderSimTest : public ::testing::Test {
protected:
    // The sample card: PIN 00 = 123456 in the MF (security state 1), EF
    // 0005 updated after it; DF01 with PIN 01 = 1122 (state 2), EF 0017
    // read and updated in state 2 and the linear EF 0016.
    void StartSampleCard()
    {
        counter.NewUserCard("--family watchdata --layout sample");
        counter.Start();
    }

    SimulatedCounter counter;
    CardholderCalls<SimulatedCounter> calls{counter};
    std::uint8_t data[256] = {};
};

TEST_F(CardholderSimTest, VerifyRightWrongAndBlocked)
{
    StartSampleCard();
    EXPECT_EQ(calls.VeriPIN("00", "123456"), 1);
    EXPECT_EQ(calls.VeriPIN("00", "654321"), 0);
    EXPECT_EQ(calls.VeriPIN("00", "654321"), 0);
    EXPECT_EQ(calls.VeriPIN("00", "123456"), 1);  // the counter starts afresh
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(calls.VeriPIN("00", "111111"), 0);
    EXPECT_EQ(calls.VeriPIN("00", "123456"), 0);
    EXPECT_EQ(counter.Messages(),
              (Strings{"pin认证出错!错误编号为：0x63c2", "pin认证出错!错误编号为：0x63c1",
                       "pin认证出错!错误编号为：0x63c2", "pin认证出错!错误编号为：0x63c1",
                       "pin认证出错!错误编号为：0x63c0", "pin认证出错!错误编号为：0x6983"}));
}

TEST_F(CardholderSimTest, FilesUnderTheirAccessConditions)
{
    StartSampleCard();
    ASSERT_EQ(calls.SelectPath("3F00\\0005"), 1);
    EXPECT_EQ(calls.WriteEF(1, "0002", "A1B2"), 0);
    EXPECT_EQ(calls.VeriPIN("00", "123456"), 1);
    EXPECT_EQ(calls.WriteEF(1, "0002", "A1B2"), 1);
    EXPECT_EQ(calls.ReadEF(1, "0000", "04", data), 1);
    EXPECT_EQ(std::memcmp(data, "\x00\x00\xA1\xB2", 4), 0);

    // A new directory starts from security state 0.
    ASSERT_EQ(calls.SelectPath("DF01\\0017"), 1);
    EXPECT_EQ(calls.ReadEF(1, "0000", "08", data), 0);
    EXPECT_EQ(calls.VeriPIN("01", "1122"), 1);
    EXPECT_EQ(calls.WriteEF(1, "0000", "0102030405060708"), 1);
    std::memset(data, 0, sizeof data);
    EXPECT_EQ(calls.ReadEF(1, "0000", "08", data), 1);
    EXPECT_EQ(std::memcmp(data, "\x01\x02\x03\x04\x05\x06\x07\x08", 8), 0);

    // Records by number in the current file, and by short file identifier.
    ASSERT_EQ(calls.SelectPath("0016"), 1);
    EXPECT_EQ(calls.WriteEF(2, "02", "00112233445566778899"), 1);
    EXPECT_EQ(calls.WriteEF(0, "02", "0011"), 0);  // a linear record takes its whole size
    std::memset(data, 0xEE, sizeof data);
    EXPECT_EQ(calls.ReadEF(0, "0216", "00", data), 1);
    EXPECT_EQ(std::memcmp(data, "\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xEE", 11), 0);
    EXPECT_EQ(calls.ReadEF(0, "04", "00", data), 0);

    EXPECT_EQ(counter.Messages(),
              (Strings{"写二进制文件出错!错误编号为：0x6982", "读二进制文件出错!错误编号为：0x6982",
                       "写记录文件出错!错误编号为：0x6700", "读记录文件出错!错误编号为：0x6a83"}));
}

TEST_F(CardholderSimTest, MemoryCardCodeAndContents)
{
    counter.NewUserCard("--family memory --memory 00112233445566 --code 1234");
    counter.Start();
    EXPECT_EQ(calls.VeriPIN(nullptr, "0000"), 0);
    EXPECT_EQ(calls.VeriPIN(nullptr, "1234"), 1);
    EXPECT_EQ(calls.ChangePIN("1234", "5678"), 1);
    EXPECT_EQ(calls.VeriPIN(nullptr, "1234"), 0);
    EXPECT_EQ(calls.VeriPIN(nullptr, "5678"), 1);
    EXPECT_EQ(calls.ReadEF(0, "2", "3", data), 1);
    EXPECT_EQ(std::memcmp(data, "\x22\x33\x44", 3), 0);
    // The right code sets the counter back, so both wrong ones leave 2 tries.
    EXPECT_EQ(counter.Messages(), (Strings{"校验卡密码失败!错误编号为：0x63c2",
                                           "校验卡密码失败!错误编号为：0x63c2"}));
}

// The Mingwah and TECSUN readers hand a memory-card read of any length to
// their maker's library; the Watchdata reader's READ BINARY carries at most
// 255 bytes and refuses more with one message.
TEST(MemoryCardReadTest, LongerThanOneApduOnTheReadersThatTakeIt)
{
    std::string contents;
    for (int i = 0; i < 400; ++i) {
        static const char kHex[] = "0123456789ABCDEF";
        contents += {kHex[i % 256 / 16], kHex[i % 16]};
    }
    struct Model {
        int type;
        int result;
    };
    for (const Model model : {Model{0, 1}, Model{3, 1}, Model{1, 0}}) {
        SCOPED_TRACE(model.type);
        SimulatedCounter counter;
        CardholderCalls<SimulatedCounter> calls{counter};
        counter.UseReaderModel(model.type);
        counter.NewUserCard("--family memory --memory " + contents);
        counter.Start();
        std::uint8_t bytes[301];
        std::memset(bytes, 0xEE, sizeof bytes);
        EXPECT_EQ(calls.ReadEF(1, "10", "300", bytes), model.result);
        if (model.result == 0) {
            EXPECT_EQ(counter.Messages(), Strings{"读文件失败!错误编号为：0xffff"});
            continue;
        }
        EXPECT_TRUE(counter.Messages().empty()) << ::testing::PrintToString(counter.Messages());
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(bytes[i], (10 + i) % 256) << i;
        EXPECT_EQ(bytes[300], 0xEE);
    }
}

// The PSAM is reset and read without any user card having been reset;
// afterwards a reset reaches the user card again.
TEST_F(CardholderSimTest, PsamTerminalNumber)
{
    counter.NewUserCard("--family watchdata --layout sample");
    counter.NewPsam("--terminal 123456789012");
    counter.Open();
    EXPECT_EQ(calls.PsamReadFile("0016", 1, "0000", "06", data), 1);
    EXPECT_EQ(std::memcmp(data, "\x12\x34\x56\x78\x90\x12", 6), 0);
    ASSERT_EQ(counter.Reset(), 1);
    EXPECT_EQ(calls.VeriPIN("00", "123456"), 1);
    EXPECT_TRUE(counter.Messages().empty());
}

TEST_F(CardholderSimTest, PsamFileThatDoesNotExist)
{
    counter.NewUserCard("--family watchdata --layout sample");
    counter.NewPsam("");
    counter.Open();
    EXPECT_EQ(calls.PsamReadFile("0099", 1, "0000", "06", data), 0);
    EXPECT_EQ(counter.Messages(), Strings{"PSAM卡选择文件失败！"});
}

TEST_F(CardholderSimTest, ChangePinOnACpuCard)
{
    StartSampleCard();
    const int changed = calls.ChangePIN("123456", "8888");
    if (counter.CommandUnknown())
        GTEST_SKIP() << "waits for the card engine's CHANGE PIN (80 5E)";
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(calls.VeriPIN("00", "123456"), 0);
    EXPECT_EQ(calls.VeriPIN("00", "8888"), 1);
    EXPECT_EQ(calls.ChangePIN("123456", "1111"), 0);  // the old PIN is checked
    EXPECT_EQ(calls.VeriPIN("00", "8888"), 1);
    EXPECT_EQ(counter.Messages(), (Strings{"pin认证出错!错误编号为：0x63c2",
                                           "更改卡密码失败!错误编号为：0x63c2"}));
}

TEST_F(CardholderSimTest, UnblockAfterThePinIsBlocked)
{
    StartSampleCard();
    for (int i = 0; i < 3; ++i)
        calls.VeriPIN("00", "111111");
    counter.ClearMessages();
    const int unblocked = calls.INUnblock(0);
    if (counter.CommandUnknown())
        GTEST_SKIP() << "waits for the card engine's PIN UNBLOCK (84 24 00 00 04)";
    EXPECT_EQ(unblocked, 1);
    EXPECT_EQ(calls.VeriPIN("00", "123456"), 1);
    EXPECT_TRUE(counter.Messages().empty());
}

// A purse application DF01 whose keys are the scheme's master keys
// diversified with kDivData, and a PSAM holding those master keys (PIN
// reload IRK under index 09, application maintenance STK and external
// authentication EXK under 01). The PSAM is powered by reading its
// terminal number, as a counter does first.
class PsamAssistedSimTest : public CardholderSimTest {
protected:
    static constexpr const char* kDivData = "1122334455667788";
    static constexpr const char* kOtherDivData = "8877665544332211";

    void SetUp() override
    {
        if (!counter.TryNewCards(std::string("--family watchdata --layout purse --div-data ") +
                                     kDivData,
                                 ""))
            GTEST_SKIP() << "waits for sicard-sim's purse layout and PSAM keys";
        counter.Start();
        ASSERT_EQ(calls.PsamReadFile("0016", 1, "0000", "06", data), 1);
        ASSERT_EQ(calls.SelectPath("3F00\\DF01"), 1);
    }

    void SkipUnlessTheDevicesKnowTheCommands(const char* what)
    {
        if (counter.CommandUnknown())
            GTEST_SKIP() << "waits for the card engine's " << what;
    }
};

TEST_F(PsamAssistedSimTest, ReloadPinWithTheKeyThePsamDiversifies)
{
    EXPECT_EQ(calls.ReloadPIN("654321", kOtherDivData), 0);
    SkipUnlessTheDevicesKnowTheCommands("PSAM key set-up and PIN RELOAD");
    EXPECT_EQ(calls.VeriPIN("00", "654321"), 0);  // the wrong key changed nothing
    EXPECT_EQ(calls.ReloadPIN("654321", kDivData), 1);
    EXPECT_EQ(calls.VeriPIN("00", "654321"), 1);
    EXPECT_EQ(calls.VeriPIN("00", "123456"), 0);
    EXPECT_EQ(counter.Messages(),
              (Strings{"重设卡密码失败!错误编号为：0x6988", "pin认证出错!错误编号为：0x63c2",
                       "pin认证出错!错误编号为：0x63c2"}));
}

TEST_F(PsamAssistedSimTest, ExternalAuthenticationThroughThePsam)
{
    const int other =
        calls.PsamExternalAuth("01", "21", "01", kOtherDivData, nullptr, nullptr, "00");
    SkipUnlessTheDevicesKnowTheCommands("PSAM key set-up and DES computation");
    EXPECT_EQ(other, 0);
    EXPECT_EQ(calls.PsamExternalAuth("01", "21", "01", kDivData, nullptr, nullptr, "00"), 1);
    EXPECT_EQ(calls.PsamExternalAuth("01", "21", "01", kDivData, nullptr, nullptr, "5A"), 1);
    const Strings messages = counter.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("执行用户卡外部认证出错!错误编号为：0x63", 0), 0u) << messages[0];
}

TEST_F(PsamAssistedSimTest, BlockedApplicationRefusesLaterCommands)
{
    ASSERT_EQ(calls.SelectPath("3F00\\DF01\\0015"), 1);
    EXPECT_EQ(calls.ReadEF(1, "0000", "04", data), 1);
    const int blocked = calls.AppBlock("3F00\\DF01", "26", "01", kDivData, nullptr, nullptr);
    SkipUnlessTheDevicesKnowTheCommands("APPLICATION BLOCK");
    EXPECT_EQ(blocked, 1);
    ASSERT_EQ(calls.SelectPath("3F00\\DF01\\0015"), 1);
    EXPECT_EQ(calls.ReadEF(1, "0000", "04", data), 0);
    EXPECT_EQ(counter.Messages(), Strings{"读二进制文件出错!错误编号为：0x6a81"});
}

}  // namespace
