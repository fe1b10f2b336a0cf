// The PSAM services and the application block through the exported API,
// with the user card and the PSAM replaced by scripts: the key set-up's
// forms, the slot switching and the messages are pinned.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CardholderWireTest.h"
#include "ScriptedHost.h"

using Strings = CardholderWireTest::Strings;

namespace {

// The user card's reply to the get-challenge command 0084000008: eight bytes that close the PSAM's
// key set-up and follow the cryptogram in the external authentication.
const std::string kChallenge = "1122334455667788";
// The PSAM's reply to the 80FA encryption, passed on to the user card ahead of the challenge.
const std::string kCryptogram = "C1C2C3C4C5C6C7C8";
// Diversification factors of eight bytes (16 hex digits) each; a level uses the first one, two or
// three of them.
constexpr const char* kDiv1 = "0101010101010101";
constexpr const char* kDiv2 = "0202020202020202";
constexpr const char* kDiv3 = "0303030303030303";

using PsamWireTest = CardholderWireTest;

// setUp holds the length byte and the factors but not the challenge, which the command appends;
// authentication is the exact command the user card must receive.
struct SetUpCase {
    const char* usage;
    const char* extra;
    std::string setUp;  // what follows BF DE usage 07 in the PSAM's key set-up
    std::string authentication;
};

class PsamExternalAuthTest : public PsamWireTest,
                             public ::testing::WithParamInterface<SetUpCase> {};

// The level of the key usage (its high nibble) decides how many factors
// the set-up carries; the PSAM's cryptogram and the challenge go to the card.
TEST_P(PsamExternalAuthTest, SetUpCarriesTheFactorsOfTheLevel)
{
    const SetUpCase& form = GetParam();
    // The user-card script answers the challenge request and the external authentication; the PSAM
    // script answers, in order, the select by name, the set-up and the encryption.
    StartWithPsam({"9000 " + kChallenge, "9000"}, {"9000 6F08", "9000", "9000 " + kCryptogram});
    // The first argument becomes P2 of the user card's 0082 command, the third follows the usage
    // in BF DE, and extra is appended to the authentication only when it is not 00.
    EXPECT_EQ(calls.PsamExternalAuth("03", form.usage, "07", kDiv1, kDiv2, kDiv3, form.extra), 1);
    // The challenge is fetched from the user card before any PSAM command, because it ends the
    // set-up and is the data the PSAM encrypts.
    EXPECT_EQ(PsamCommands(),
              (Strings{"00A4040006D15600000590",
                       std::string("BFDE") + form.usage + "07" + form.setUp + kChallenge,
                       "80FA000008" + kChallenge}));
    EXPECT_EQ(host.Sent(), (Strings{"0084000008", form.authentication}));
    EXPECT_TRUE(host.Messages().empty());
}

// The length byte counts the factors plus the 8-byte challenge: usage 28 takes one factor (0x10 =
// 16), 60 three (0x20 = 32), 4F, high nibble 4, two (0x18 = 24), and 00 none (0x08). An extra byte
// 5A raises Lc from 10 to 11 and follows the challenge.
INSTANTIATE_TEST_SUITE_P(
    Levels, PsamExternalAuthTest,
    ::testing::Values(
        SetUpCase{"28", "00", std::string("10") + kDiv1,
                  "0082000310" + kCryptogram + kChallenge},
        SetUpCase{"60", "5A", std::string("20") + kDiv1 + kDiv2 + kDiv3,
                  "0082000311" + kCryptogram + kChallenge + "5A"},
        SetUpCase{"4F", "00", std::string("18") + kDiv1 + kDiv2,
                  "0082000310" + kCryptogram + kChallenge},
        SetUpCase{"00", "00", "08", "0082000310" + kCryptogram + kChallenge}),
    [](const auto& info) {
        // The key usage, how many factors its level takes, and an extra byte if any.
        const SetUpCase& c = info.param;
        // Drops the two hex digits of the length byte and counts 16 digits per factor: for usage
        // 60, (50 - 2) / 16 = 3, giving Usage60_3Factors_ExtraByte5A.
        const std::string name = std::string("Usage") + c.usage + "_" +
                                 std::to_string((c.setUp.size() - 2) / 16) + "Factors";
        return std::string(c.extra) == "00" ? name : name + "_ExtraByte" + c.extra;
    });

TEST_F(PsamWireTest, KeyUsagesWithoutALevelAreRefusedBeforeAnythingIsSent)
{
    StartWithPsam({}, {});
    // Each is refused for its usage alone: A0 and F0 are not levels, G0 is not hex, and 2, 280 and
    // the empty text are not one byte.
    for (const char* usage : {"A0", "F0", "G0", "2", "280", ""})
        EXPECT_EQ(calls.PsamExternalAuth("03", usage, "07", kDiv1, kDiv2, kDiv3, "00"), 0);
    EXPECT_EQ(host.Messages(), Strings(6, "密钥级数错误!"));
    // Factors the level needs must be whole; the others may be anything.
    EXPECT_EQ(calls.PsamExternalAuth("03", "40", "07", kDiv1, "0202", nullptr, "00"), 0);
    // With whole factors, a one-digit key number refuses the call, and on the next line so does a
    // one-digit first argument.
    EXPECT_EQ(calls.PsamExternalAuth("03", "40", "7", kDiv1, kDiv2, nullptr, "00"), 0);
    EXPECT_EQ(calls.PsamExternalAuth("3", "40", "07", kDiv1, kDiv2, nullptr, "00"), 0);
    EXPECT_TRUE(host.Sent().empty());
    EXPECT_TRUE(PsamCommands().empty());
    // Messages accumulate over the test: six from the loop and one from each of the three calls
    // after it.
    EXPECT_EQ(host.Messages().size(), 9u);
}

// psam and user are the replies each card gives in turn; each script ends at the refusal of the
// failing step.
struct PsamFailure {
    const char* name;
    Strings psam;
    Strings user;
    std::string message;
};

class PsamExternalAuthFailureTest : public PsamWireTest,
                                    public ::testing::WithParamInterface<PsamFailure> {};

// One message per failure, and the user card is selected again: the next
// command reaches it.
TEST_P(PsamExternalAuthFailureTest, OneMessageAndBackOnTheUserCard)
{
    // One more reply, for the ReadEF below, which reaches the user card only if the failed call
    // switched the slot back.
    Strings user = GetParam().user;
    user.push_back("9000 AA");
    StartWithPsam(user, GetParam().psam);
    EXPECT_EQ(calls.PsamExternalAuth("03", "28", "07", kDiv1, kDiv2, kDiv3, "00"), 0);
    EXPECT_EQ(host.Messages(), Strings{GetParam().message});
    std::uint8_t data[256] = {};
    EXPECT_EQ(calls.ReadEF(1, "0000", "01", data), 1);
    // The user card's last command is the one-byte read at offset 0000.
    EXPECT_EQ(host.Sent().back(), "00B0000001");
}

// The cases follow the order of the steps: the user card's challenge before any PSAM command, then
// the PSAM's select, set-up and encryption, and last the user card's authentication. Each message
// ends with the status word in lower-case hex.
INSTANTIATE_TEST_SUITE_P(
    Steps, PsamExternalAuthFailureTest,
    ::testing::Values(
        PsamFailure{"Challenge", {}, {"6A81"}, "卡片内部产生随机数出错!错误编号为：0x6a81"},
        PsamFailure{"Directory", {"6A82"}, {"9000 " + kChallenge},
                    "选择目录出错!错误编号为：0x6a82"},
        PsamFailure{"SetUp", {"9000", "6A88"}, {"9000 " + kChallenge},
                    "分散密钥时(一级密钥)出错!错误编号为：0x6a88"},
        PsamFailure{"Encryption", {"9000", "9000", "6985"}, {"9000 " + kChallenge},
                    "加密密钥CIPHER DATA时出错!错误编号为：0x6985"},
        PsamFailure{"Card", {"9000", "9000", "9000 " + kCryptogram}, {"9000 " + kChallenge, "63C1"},
                    "执行用户卡外部认证出错!错误编号为：0x63c1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The PSAM is reset and read with the generic card object, so no user card
// needs to have been reset; the user-card slot is selected afterwards.
TEST_F(PsamWireTest, ReadFileOfTheTerminalNumberWithoutAUserCard)
{
    // The PSAM answers the select of 0016 and then the read with six bytes; the user card gets no
    // script.
    host.SetPsam({"9000", "9000 123456789012"});
    host.Open(ScriptedHost::kWatchdataAtr, {});
    // Filled with EE so the byte after the six read ones shows that nothing more was written.
    std::uint8_t data[300];
    std::memset(data, 0xEE, sizeof data);
    // Mode 1 reads binary: offset 0000 becomes P1 P2 and 06 the Le of 00B0.
    EXPECT_EQ(calls.PsamReadFile("0016", 1, "0000", "06", data), 1);
    EXPECT_EQ(host.SentToPsam(), (Strings{"00A40000020016", "00B0000006"}));
    const std::uint8_t expected[7] = {0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0xEE};
    EXPECT_EQ(std::memcmp(data, expected, sizeof expected), 0);
    EXPECT_TRUE(host.Messages().empty());

    // A reset now resets the user card, not the PSAM.
    unsigned char atrLength = 0;
    unsigned char atr[64] = {};
    EXPECT_EQ(host.Get<int (*)(unsigned char*, unsigned char*)>("ReaderReset")(&atrLength, atr),
              1);
    // The verify shows up in Sent, the user card's log, so the slot was switched back after the
    // PSAM read.
    EXPECT_EQ(calls.VeriPIN("00", "1234"), 1);
    EXPECT_EQ(host.Sent(), Strings{"00200000021234"});
}

TEST_F(PsamWireTest, ReadFileOfARecordAndItsFailures)
{
    // Replies for three calls: selects of 3F00 and 0017 and a two-byte record; a refused select; a
    // select and a refused record read.
    host.SetPsam({"9000", "9000", "9000 0102", "6A82", "9000", "6A83"});
    host.Open(ScriptedHost::kWatchdataAtr, {});
    std::uint8_t data[256] = {};
    // Each backslash-separated part of the path is selected in turn; mode 0 reads record 01 by
    // number (P2 04) with Le 02.
    EXPECT_EQ(calls.PsamReadFile("3F00\\0017", 0, "01", "02", data), 1);
    EXPECT_EQ(calls.PsamReadFile("0017", 0, "01", "02", data), 0);
    // Mode 2 reads a record here as well: 00B2050402.
    EXPECT_EQ(calls.PsamReadFile("0017", 2, "05", "02", data), 0);
    EXPECT_EQ(host.SentToPsam(), (Strings{"00A40000023F00", "00A40000020017", "00B2010402",
                                          "00A40000020017", "00A40000020017", "00B2050402"}));
    // The failed select's message has no status word; the refused record read's carries 0x6a83.
    EXPECT_EQ(host.Messages(),
              (Strings{"PSAM卡选择文件失败！", "读记录文件出错!错误编号为：0x6a83"}));
    EXPECT_TRUE(host.Sent().empty());
}

TEST_F(PsamWireTest, ReadFileWithAnEmptyPsamSlotOrMalformedTexts)
{
    host.Open(ScriptedHost::kWatchdataAtr, {});
    std::uint8_t data[256] = {};
    // A one-byte offset, a three-digit length and an empty path each end with a message.
    EXPECT_EQ(calls.PsamReadFile("0016", 1, "00", "06", data), 0);
    EXPECT_EQ(calls.PsamReadFile("0016", 1, "0000", "006", data), 0);
    EXPECT_EQ(calls.PsamReadFile("", 1, "0000", "06", data), 0);
    EXPECT_EQ(host.Messages().size(), 3u);
    // With well-formed texts the call gets as far as resetting the empty PSAM slot; only the
    // message's prefix is pinned, not its status word.
    EXPECT_EQ(calls.PsamReadFile("0016", 1, "0000", "06", data), 0);
    const Strings messages = host.Messages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[3].rfind("PSAM卡复位失败！错误编号为：0x", 0), 0u) << messages[3];
}

struct BlockCase {
    const char* usage;
    std::string setUp;
};

class AppBlockTest : public PsamWireTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(AppBlockTest, PsamMacsThePaddedHeaderUnderTheDiversifiedKey)
{
    // User card: selects of 3F00 and DF01, the challenge, the block command; PSAM: select of DF01,
    // set-up, and the MAC whose first four bytes reach the card.
    StartWithPsam({"9000", "9000", "9000 " + kChallenge, "9000"},
                  {"9000", "9000", "9000 D1D2D3D4D5D6D7D8"});
    EXPECT_EQ(calls.AppBlock("3F00\\DF01", GetParam().usage, "05", kDiv1, kDiv2, kDiv3), 1);
    // The PSAM selects only the path's last part, DF01; the MAC data is eight zero bytes, then 84
    // 1E 00 01 04 padded with 80 00 00 to eight bytes, so Lc is 0x10 = 16.
    EXPECT_EQ(PsamCommands(),
              (Strings{"00A4000002DF01",
                       std::string("BFDE") + GetParam().usage + "05" + GetParam().setUp +
                           kChallenge,
                       "80FA0500100000000000000000841E000104800000"}));
    // The block command carries Lc 04 and the first four of the PSAM's eight MAC bytes.
    EXPECT_EQ(host.Sent(), (Strings{"00A40000023F00", "00A4000002DF01", "0084000008",
                                    "841E000104D1D2D3D4"}));
    EXPECT_TRUE(host.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Levels, AppBlockTest,
                         ::testing::Values(BlockCase{"00", "08"},
                                           BlockCase{"40", std::string("18") + kDiv1 + kDiv2}),
                         [](const auto& info) {
                             // As in the external-authentication suite: for usage 40 the set-up
                             // has 34 digits, and (34 - 2) / 16 = 2 gives Usage40_2Factors.
                             return std::string("Usage") + info.param.usage + "_" +
                                    std::to_string((info.param.setUp.size() - 2) / 16) +
                                    "Factors";
                         });

TEST_F(PsamWireTest, AppBlockWithoutALevelSendsNothing)
{
    StartWithPsam({}, {});
    // F0 is not a level, so not even the path is selected.
    EXPECT_EQ(calls.AppBlock("3F00", "F0", "05", kDiv1, kDiv2, kDiv3), 0);
    EXPECT_EQ(host.Messages(), Strings{"密钥级数错误!"});
    EXPECT_TRUE(host.Sent().empty());
    EXPECT_TRUE(PsamCommands().empty());
}

// Blocking whatever directory happens to be current would lock the wrong
// application: a path the card refuses ends the operation.
TEST_F(PsamWireTest, AppBlockStopsAtAPathTheCardRefuses)
{
    // DF09 has no 3F00 part, so it is the only select, and its refusal (6A82) ends the call before
    // the challenge is requested.
    StartWithPsam({"6A82"}, {});
    EXPECT_EQ(calls.AppBlock("DF09", "00", "05", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(host.Messages(), Strings{"路径不正确！"});
    EXPECT_EQ(host.Sent(), Strings{"00A4000002DF09"});
    EXPECT_TRUE(PsamCommands().empty());
}

TEST_F(PsamWireTest, AppBlockFailuresEndOnTheUserCard)
{
    // With no path nothing is selected on the user card; its script is the challenge and a reply
    // for ReadEF, and the PSAM's third reply refuses the MAC.
    StartWithPsam({"9000 " + kChallenge, "9000 AA"}, {"9000", "9000", "6985"});
    // Usage 20 takes one factor, so the null second and third factors do not stop the call.
    EXPECT_EQ(calls.AppBlock(nullptr, "20", "05", kDiv1, nullptr, nullptr), 0);
    EXPECT_EQ(host.Messages(), Strings{"PSAM卡计算MAC出错!错误编号为：0x6985"});
    std::uint8_t data[256] = {};
    EXPECT_EQ(calls.ReadEF(1, "0000", "01", data), 1);
    // The challenge and the read are the user card's only commands: no select for a null path, and
    // none after the failure.
    EXPECT_EQ(host.Sent(), (Strings{"0084000008", "00B0000001"}));
}

}  // namespace
