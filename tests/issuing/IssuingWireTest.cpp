// The issuing and authentication operations through the exported API and
// the real reader stand-in, with the card replaced by a script: the bytes
// on the wire are pinned, and cryptograms are checked against OpenSSL.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "OpenSslDes.h"
#include "ScriptedHost.h"

using OpenSslDes::Bytes;
using OpenSslDes::FromHex;
using OpenSslDes::ToHex;
using Strings = std::vector<std::string>;

namespace {

// The key the caller passes in every test, either as the key to load or as the authentication key.
constexpr const char* kKey = "00112233445566778899AABBCCDDEEFF";
// The key the Tecsun and CRET blank cards answer to. The expected wire bytes are built from it
// whatever the caller passes.
constexpr const char* kBlankCardKey = "5C2E8A1F70B4D36952A0E7C1B8F3640D";
// Hex form of a fixed sixteen-byte key, used to rebuild the cryptograms AllAuth tries on a
// Watchdata card before the caller's key.
const std::string kFixedWDKeyHex = ToHex(Bytes{'Q', 'Z', 'V', 'T', 'R', 'K', 'M', 'W', 'P', 'L',
                                               'H', 'x', 'n', 'd', 'G', 'S'});

// The EXTERNAL AUTHENTICATE of SICSEA: the challenge under the challenge
// triple-DES-encrypted under the key, then the challenge itself.
std::string SicseaApdu(const std::string& keyHex, const std::string& challengeHex,
                       const std::string& keyId, const std::string& extra)
{
    const Bytes challenge = FromHex(challengeHex);
    // First the challenge is 3DES-encrypted under the 16-byte key, and the result serves as a
    // temporary DES key.
    const Bytes temporary = OpenSslDes::TripleDes(FromHex(keyHex), challenge);
    // The cryptogram is the challenge DES-encrypted under that temporary key.
    const std::string cryptogram = ToHex(OpenSslDes::Des(temporary, challenge));
    if (extra == "00")
        return "008200" + keyId + "10" + cryptogram + challengeHex;
    // An extra byte other than "00" is appended, which raises Lc to 11, that is 17 bytes.
    return "008200" + keyId + "11" + cryptogram + challengeHex + extra;
}

// The CRET key command 84 C6 p1 00 1C: 10 || payload under the session key
// (challenge || 00000000 under the source key), then its DES MAC and Le 04.
std::string CretKeyApdu(const std::string& p1, const std::string& sourceHex,
                        const std::string& payloadHex, const std::string& challengeHex)
{
    // The 4-byte challenge is padded with 00000000 to one DES block, then 3DES-encrypted under the
    // source key to give the session key.
    const Bytes session =
        OpenSslDes::TripleDes(FromHex(sourceHex), FromHex(challengeHex + "00000000"));
    const Bytes encrypted =
        OpenSslDes::Des(session, OpenSslDes::Pad(FromHex("10" + payloadHex)));
    const Bytes header = FromHex("84C6" + p1 + "001C");
    // The MAC covers the header and the ciphertext, both under the session key. The header's Lc is
    // part of what is MACed.
    const Bytes mac = OpenSslDes::DesMac(session, OpenSslDes::Concat({header, encrypted}));
    return ToHex(header) + ToHex(encrypted) + ToHex(mac) + "04";
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // compare returns 0 only when the first prefix.size() characters match. A shorter text
    // compares unequal, so it is never a match.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Each wrapper looks up an exported function by name through host.Get. The function-pointer type
// given must match its C signature.
class IssuingWireTest : public ::testing::Test {
protected:
    int SelectPath(const char* path) { return host.Get<int (*)(const char*)>("SelectPath")(path); }
    int CreateDF(int kind, const char* path, const char* fileId, const char* name, int size)
    {
        // The size is narrowed to unsigned short, so 0x400 passes unchanged.
        return host.Get<int (*)(int, const char*, const char*, const char*, unsigned short)>(
            "CreateDF")(kind, path, fileId, name, static_cast<unsigned short>(size));
    }
    int CreateEF(const char* path, const char* fileId, const char* type, const char* size,
                 const char* rights)
    {
        // The unused parameters of CreateEF are passed as 0 and null, so only the access rights
        // vary from test to test.
        return host.Get<int (*)(const char*, const char*, const char*, const char*, int,
                                const char*, int, int, const char*)>("CreateEF")(
            path, fileId, type, size, 0, nullptr, 0, 0, rights);
    }
    int LoadKey(int length, const char* type, const char* id, const char* value, int mode,
                char* masterKey)
    {
        // The fourth and fifth arguments are fixed at 1 and 8. The CRET master-key test expects
        // these as version 1 and 8 tries in the key's attributes.
        return host.Get<int (*)(int, const char*, const char*, int, int, const char*, int,
                                char*)>("LoadKey")(length, type, id, 1, 8, value, mode,
                                                   masterKey);
    }
    int InitCard(const char* key) { return host.Get<int (*)(const char*)>("InitCard")(key); }
    int AllAuth(const char* key) { return host.Get<int (*)(const char*)>("AllAuth")(key); }
    int ClearAuth(const char* key) { return host.Get<int (*)(const char*)>("ClearAuth")(key); }
    int SICSEA(const char* id, const char* extra, const char* key)
    {
        return host.Get<int (*)(const char*, const char*, const char*)>("SICSEA")(id, extra, key);
    }

    // Replays the script's answers in order and records the APDUs sent and the messages shown.
    ScriptedHost host;
};

TEST_F(IssuingWireTest, SelectPathWalksComponentsAndStopsAtTheFirstRefusal)
{
    // Answers are consumed one per command. The MF select takes 6A82, 3F00 takes 9000, and DF01
    // takes 6A82, so EF05 is never sent.
    host.Start(ScriptedHost::kWatchdataAtr, {"6A82", "9000", "6A82"});
    // A null path succeeds without sending anything.
    EXPECT_EQ(SelectPath(nullptr), 1);
    EXPECT_TRUE(host.Sent().empty());
    // "MF" is selected whatever the card answers.
    EXPECT_EQ(SelectPath("MF"), 1);
    EXPECT_EQ(SelectPath("3F00\\DF01\\EF05"), 0);
    EXPECT_EQ(host.Sent(), (Strings{"00A4000000", "00A40000023F00", "00A4000002DF01"}));
    EXPECT_EQ(host.Messages(), Strings{"路径不正确！"});
}

TEST_F(IssuingWireTest, SelectPathRefusesMalformedComponentsBeforeSending)
{
    host.Start(ScriptedHost::kWatchdataAtr, {});
    // Bad digits, empty components, a missing separator or a five-character component: each is
    // refused with one message, before any command goes out.
    for (const char* path : {"3F00\\DF1", "3F0G", "3F00\\", "\\3F00", "3F00\\DF01X", "3F00DF01"}) {
        EXPECT_EQ(SelectPath(path), 0) << path;
    }
    EXPECT_TRUE(host.Sent().empty());
    EXPECT_EQ(host.Messages(), Strings(6, "路径不正确！"));
}

TEST_F(IssuingWireTest, MingwahFinishingCommands)
{
    host.Start(ScriptedHost::kMingwahAtr, {});
    // Each finishing call selects the file, then sends 80E0 with P1 00 for the MF and P1 01 for
    // DF01, carrying the identifier.
    EXPECT_EQ(CreateDF(10, nullptr, "3F00", "", 0), 1);
    EXPECT_EQ(CreateDF(11, nullptr, "DF01", "", 0), 1);
    EXPECT_EQ(host.Sent(), (Strings{"00A40000023F00", "80E00001023F00", "00A4000002DF01",
                                    "80E0010102DF01"}));
    EXPECT_TRUE(host.Messages().empty());
}

TEST_F(IssuingWireTest, TecsunExternalKeyIsOnePlainCommandWhateverItsMode)
{
    host.Start(ScriptedHost::kTecsunAtr, {});
    char masterKey[64] = {};
    std::strcpy(masterKey, kBlankCardKey);
    // Even in mode 1, one 80D4 command goes out with Lc 13, that is 19 bytes. Its body ends with
    // the key from the masterKey buffer, here the blank-card key, and not with kKey.
    EXPECT_EQ(LoadKey(16, "EXK", "01", kKey, 1, masterKey), 1);
    EXPECT_EQ(host.Sent(), Strings{std::string("80D4010013000000") + kBlankCardKey});
    EXPECT_TRUE(host.Messages().empty());
}

TEST_F(IssuingWireTest, CretMasterKeyIsReplacedUnderTheInitialKeyAndTheChallengeIsKept)
{
    // Five answers in order: a 4-byte challenge, the first key command accepted, an 8-byte
    // challenge, the master key accepted, and the reset file accepted.
    host.Start(ScriptedHost::kCretAtr,
               {"9000 A1B2C3D4", "9000", "9000 0102030405060708", "9000", "9000"});
    char masterKey[64] = {};
    std::strcpy(masterKey, kKey);
    EXPECT_EQ(LoadKey(16, "EXK", "00", kKey, 0, masterKey), 1);
    const Strings sent = host.Sent();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], "80CC000004");
    // First the master key is sent under the blank-card key, with P1 00 and kKey as the payload.
    EXPECT_EQ(sent[1], CretKeyApdu("00", kBlankCardKey, kKey, "A1B2C3D4"));
    EXPECT_EQ(sent[2], "0084000008");
    // The driver finds the protecting key and the challenge side by side.
    EXPECT_EQ(std::string(masterKey), std::string(kKey) + "0102030405060708");
    // The master key is installed under 3DES_K(challenge): the key's
    // attributes (identifier 1F, EXK, version 1, 8 tries) and the key, padded.
    const Bytes transport = OpenSslDes::TripleDes(FromHex(kKey), FromHex("0102030405060708"));
    const Bytes encrypted = OpenSslDes::Des(
        transport, OpenSslDes::Pad(FromHex(std::string("1F30F0F0020188") + kKey)));
    const Bytes header = FromHex("84D401001C");
    const Bytes mac = OpenSslDes::DesMac(transport, OpenSslDes::Concat({header, encrypted}));
    // Unlike CretKeyApdu, this command carries no trailing Le.
    EXPECT_EQ(sent[3], ToHex(header) + ToHex(encrypted) + ToHex(mac));
    // Then the reset information with the placeholder serial.
    EXPECT_EQ(sent[4], "80E02F010F2D01" "8C00312E318643111111111111");
    EXPECT_TRUE(host.Messages().empty());
}

TEST_F(IssuingWireTest, CretPinOfApplicationLevelAsksNoChallenge)
{
    host.Start(ScriptedHost::kCretAtr, {});
    char masterKey[64] = {};
    std::strcpy(masterKey, kKey);
    // The result is ignored: only the commands sent and the buffer are checked.
    LoadKey(3, "PIN", "00", "123456", 1, masterKey);
    for (const std::string& apdu : host.Sent()) {
        // 0084 and 80CC both ask the card for a challenge, and neither may appear.
        EXPECT_FALSE(StartsWith(apdu, "0084") || StartsWith(apdu, "80CC")) << apdu;
    }
    EXPECT_STREQ(masterKey, kKey);
}

TEST_F(IssuingWireTest, AllAuthOnABlankCretCardUsesTheBlankCardKeyOnly)
{
    host.Start(ScriptedHost::kCretAtr, {"9000 11223344", "9000"});
    EXPECT_EQ(AllAuth(kKey), 1);
    EXPECT_EQ(host.Sent(),
              (Strings{"80CC000004", CretKeyApdu("01", kBlankCardKey, kBlankCardKey, "11223344")}));
    EXPECT_TRUE(host.Messages().empty());
}

TEST_F(IssuingWireTest, ClearAuthOnCretUsesTheCallersKeyOnce)
{
    // The card answers the key command with 6988. ClearAuth then returns 0 and shows that status
    // word, with no second attempt under another key.
    host.Start(ScriptedHost::kCretAtr, {"9000 11223344", "6988"});
    EXPECT_EQ(ClearAuth(kKey), 0);
    EXPECT_EQ(host.Sent(), (Strings{"80CC000004", CretKeyApdu("01", kKey, kKey, "11223344")}));
    EXPECT_EQ(host.Messages(), Strings{"外部认证失败!错误编号为：0x6988"});
}

TEST_F(IssuingWireTest, SicseaShortAndLongForms)
{
    const std::string challenge = "0807060504030201";
    host.Start(ScriptedHost::kWatchdataAtr,
               {"9000 " + challenge, "9000", "9000 " + challenge, "9000"});
    EXPECT_EQ(SICSEA("03", "00", kKey), 1);
    EXPECT_EQ(SICSEA("03", "5A", kKey), 1);
    const Strings sent = host.Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[1], SicseaApdu(kKey, challenge, "03", "00"));
    EXPECT_EQ(sent[1].size(), 2u * 21);
    EXPECT_EQ(sent[3], SicseaApdu(kKey, challenge, "03", "5A"));
    // One more byte than the short form, 22 bytes or 44 hex digits.
    EXPECT_EQ(sent[3].size(), 2u * 22);
}

TEST_F(IssuingWireTest, SicseaRefusalsShowOneMessage)
{
    // The first call fails at the challenge (6985) and the second at the authentication (6300).
    // The last two are refused before sending, so three commands go out in all.
    host.Start(ScriptedHost::kWatchdataAtr, {"6985", "9000 0102030405060708", "6300"});
    EXPECT_EQ(SICSEA("00", "00", kKey), 0);
    EXPECT_EQ(SICSEA("00", "00", kKey), 0);
    EXPECT_EQ(SICSEA("0", "00", kKey), 0);  // refused before anything is sent
    EXPECT_EQ(SICSEA("00", "00", "0011"), 0);
    EXPECT_EQ(host.Sent().size(), 3u);
    EXPECT_EQ(host.Messages(),
              (Strings{"随机数产生出错!错误编号为：0x6985", "外部认证失败!错误编号为：0x6300",
                       "密钥标识或附加字节必须为2位十六进制数！", "认证密钥必须为32位十六进制数！"}));
}

TEST_F(IssuingWireTest, AllAuthOnWatchdataFallsBackToTheCallersKey)
{
    // Two attempts under the fixed key fail with 6300. The third attempt, with the caller's key,
    // succeeds, so no message is left.
    host.Start(ScriptedHost::kWatchdataAtr,
               {"9000 1111111111111111", "6300", "9000 2222222222222222", "6300",
                "9000 3333333333333333", "9000"});
    EXPECT_EQ(AllAuth(kKey), 1);
    const Strings sent = host.Sent();
    ASSERT_EQ(sent.size(), 6u);
    const auto fixed = [](const std::string& challenge) {
        // The fixed-key form has Lc 08 and carries only the challenge 3DES-encrypted under the
        // fixed key, with no challenge behind it.
        return "0082000008" +
               ToHex(OpenSslDes::TripleDes(FromHex(kFixedWDKeyHex), FromHex(challenge)));
    };
    EXPECT_EQ(sent[1], fixed("1111111111111111"));
    EXPECT_EQ(sent[3], fixed("2222222222222222"));
    EXPECT_EQ(sent[5], SicseaApdu(kKey, "3333333333333333", "00", "00"));
    EXPECT_TRUE(host.Messages().empty());
}

TEST_F(IssuingWireTest, ClearAuthOnTecsunUsesTheBlankCardKeyWhateverTheArgument)
{
    host.Start(ScriptedHost::kTecsunAtr, {"9000 0102030405060708", "9000"});
    EXPECT_EQ(ClearAuth("not a key"), 1);
    // "not a key" would fail a hex check, but it is never used, since the cryptogram is built from
    // the blank-card key.
    EXPECT_EQ(host.Sent(), (Strings{"0084000008", SicseaApdu(kBlankCardKey, "0102030405060708",
                                                            "00", "00")}));
}

TEST_F(IssuingWireTest, InitCardIsJudgedByTheInitialisationCommandAlone)
{
    // Authentication accepted, erasure refused, initialisation done: 1.
    host.Start(ScriptedHost::kWatchdataAtr,
               {"9000 0102030405060708", "9000", "6982", "9000",
                "9000 0102030405060708", "9000", "9000", "6985"});
    // The first call runs through a challenge, an accepted authentication, an erase refused with
    // 6982, and an initialisation answered 9000.
    EXPECT_EQ(InitCard(kKey), 1);
    EXPECT_TRUE(host.Messages().empty());
    // The second call has its erase accepted but its initialisation refused with 6985, so it
    // returns 0 with that status word.
    EXPECT_EQ(InitCard(kKey), 0);
    EXPECT_EQ(host.Messages(), Strings{"清卡出错!错误编号为：0x6985"});
    const Strings sent = host.Sent();
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_EQ(sent[2], "800E000000");
    EXPECT_EQ(sent[3], "BFC800000F");
    EXPECT_EQ(sent[7], "BFC800000F");
}

TEST_F(IssuingWireTest, WatchdataSessionKeyUnderAnotherIdentifierIsWrittenTwice)
{
    host.Start(ScriptedHost::kWatchdataAtr, {});
    // STK 00 goes out once. STK 01 goes out twice, first with P2 00 and then with P2 01.
    EXPECT_EQ(LoadKey(16, "STK", "00", kKey, 1, nullptr), 1);
    EXPECT_EQ(LoadKey(16, "STK", "01", kKey, 1, nullptr), 1);
    const Strings sent = host.Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(StartsWith(sent[0], "80D40100"));
    EXPECT_TRUE(StartsWith(sent[1], "80D40100"));
    EXPECT_TRUE(StartsWith(sent[2], "80D40101"));
    // From character 8 on, past CLA INS P1 P2, the two bodies are the same, so the same key goes
    // under both identifiers.
    EXPECT_EQ(sent[1].substr(8), sent[2].substr(8));
}

TEST_F(IssuingWireTest, WatchdataMasterKeyIsFollowedByTheResetFile)
{
    host.Start(ScriptedHost::kWatchdataAtr, {});
    char masterKey[64] = {};
    std::strcpy(masterKey, kKey);
    // A master key on this family is followed by one write of the reset file 2F01.
    EXPECT_EQ(LoadKey(16, "EXK", "00", kKey, 0, masterKey), 1);
    const Strings sent = host.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(StartsWith(sent[0], "80D40100"));
    // The reset information that the reset composed, with its placeholder serial.
    EXPECT_EQ(sent[1], "80E02F01132D000DF0EF00" "00902955418693111111111111");
}

TEST_F(IssuingWireTest, MingwahMasterKeyWritesNoResetFile)
{
    host.Start(ScriptedHost::kMingwahAtr, {});
    char masterKey[64] = {};
    std::strcpy(masterKey, kKey);
    // On this family only the key command goes out.
    EXPECT_EQ(LoadKey(16, "EXK", "00", kKey, 0, masterKey), 1);
    const Strings sent = host.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(StartsWith(sent[0], "80D40100"));
}

TEST_F(IssuingWireTest, ShortTextsAreRefusedBeforeAnythingIsSent)
{
    host.Start(ScriptedHost::kWatchdataAtr, {});
    char masterKey[64] = {};
    // Nine refusals, one message each: a short key, a two-letter type, a one-digit identifier,
    // sizes of the wrong length, a two-digit file identifier, a three-digit DF identifier, an
    // odd-length name, and a short init key.
    EXPECT_EQ(LoadKey(16, "EXK", "00", "0011", 0, masterKey), 0);
    EXPECT_EQ(LoadKey(16, "EX", "00", kKey, 0, masterKey), 0);
    EXPECT_EQ(LoadKey(16, "STK", "0", kKey, 0, masterKey), 0);
    EXPECT_EQ(CreateEF(nullptr, "0015", "BIN", "01", nullptr), 0);
    EXPECT_EQ(CreateEF(nullptr, "0019", "VAR", "0A01", nullptr), 0);
    EXPECT_EQ(CreateEF(nullptr, "15", "BIN", "0010", nullptr), 0);
    EXPECT_EQ(CreateDF(2, nullptr, "DF0", "D15600000501", 0x400), 0);
    EXPECT_EQ(CreateDF(2, nullptr, "DF01", "D1560", 0x400), 0);
    EXPECT_EQ(InitCard("0011"), 0);
    EXPECT_TRUE(host.Sent().empty());
    EXPECT_EQ(host.Messages().size(), 9u);
}

TEST_F(IssuingWireTest, CretFileNeedsItsKeyInTheAccessRights)
{
    host.Start(ScriptedHost::kCretAtr, {});
    // The rights name no key, and on this family that is refused before anything is sent.
    EXPECT_EQ(CreateEF(nullptr, "0015", "BIN", "0010", "F0F0F0F0"), 0);
    EXPECT_TRUE(host.Sent().empty());
    EXPECT_EQ(host.Messages().size(), 1u);
}

// A script that cannot be replayed fails the open, as a missing reader would.
TEST(ScriptTransportTest, MalformedScriptsFailTheOpen)
{
    // In order: empty, comments only, a two-digit status, odd-length data, data with a space, and
    // a non-hex answer to reset.
    for (const char* script : {"", "# comment only\n", "3B6D00\n90\n", "3B6D00\n9000 ABC\n",
                               "3B6D00\n9000 AB CD\n", "XYZ\n"}) {
        ScriptedHost host;
        EXPECT_EQ(host.OpenWithScript(script), 0) << script;
        EXPECT_EQ(host.Messages(), Strings{"打开端口失败！"}) << script;
    }
    ScriptedHost host;
    // Comments and blank lines are skipped, and data bytes may follow a status word.
    EXPECT_EQ(host.OpenWithScript("# answer to reset\n3B6D00\n\n6A82 0102\n"), 1);
}

// The issuing key needs no card.
class IssuingKeyTest : public ::testing::Test {
protected:
    // Fills out with 16 characters and a terminating NUL.
    int CreatPubKey(const char* base, const char* suffix, char* out)
    {
        return host.Get<int (*)(const char*, const char*, char*)>("CreatPubKey")(base, suffix,
                                                                                 out);
    }
    ScriptedHost host;
};

TEST_F(IssuingKeyTest, KeysFromTheFirstTenDigitsAndTheSuffix)
{
    host.Start(ScriptedHost::kWatchdataAtr, {});
    struct Case {
        const char* base;
        const char* suffix;
        const char* key;
    };
    // Ten letters come from the first ten digits. The suffix is right-aligned into six places
    // padded with zeros: "AB" gives 0000AB and "7" gives 000007. A null suffix acts like an empty
    // one, and a 17-digit base is still accepted.
    const Case cases[] = {
        {"1234567890123456", "", "TVLXRPRXLL000000"},
        {"1234567890999999", "", "TVLXRPRXLL000000"},  // digits 10 to 15 take no part
        {"1234567890123456", "AB", "TVLXRPRXLL0000AB"},
        {"1234567890123456", "654321", "TVLXRPRXLL654321"},
        {"0000000000000000", nullptr, "KKKKKKKKKK000000"},
        {"99999999991234567", "7", "MHTXLRBWVN000007"},
    };
    for (const Case& c : cases) {
        // Prefilled with 16 '#' and a NUL, so a refused call can be seen to leave out untouched.
        char out[17] = "################";
        EXPECT_EQ(CreatPubKey(c.base, c.suffix, out), 1) << c.base;
        EXPECT_STREQ(out, c.key) << c.base << " " << (c.suffix ? c.suffix : "(null)");
    }
    EXPECT_TRUE(host.Messages().empty());
}

TEST_F(IssuingKeyTest, UnusableBaseDataOrSuffixIsRefusedWithTheBaseDataMessage)
{
    host.Start(ScriptedHost::kWatchdataAtr, {});
    // A 15-digit base, a base containing 'A', and a valid base with a seven-character suffix. All
    // three are refused with the base-data message.
    const char* const bases[] = {"123456789012345", "12345678A0123456", "1234567890123456"};
    const char* const suffixes[] = {"", "", "1234567"};
    for (int i = 0; i < 3; ++i) {
        char out[17] = "################";
        EXPECT_EQ(CreatPubKey(bases[i], suffixes[i], out), 0) << bases[i];
        EXPECT_STREQ(out, "################");
    }
    EXPECT_EQ(host.Messages(), Strings(3, "用于生成发行密钥的基础数据必须为16位!"));
}

}  // namespace
