// Card initialisation, key loading, issuing keys and master-key insertion.
#include <cstring>
#include <string>

#include "card/ICCard.h"
#include "platform/OperatorUi.h"
#include "platform/Sleep.h"
#include "reader/CommandBuilder.h"
#include "reader/Reader.h"
#include "text/HexText.h"
#include "work/CardFamilyFacts.h"
#include "work/CardWork.h"
#include "work/Outcome.h"
#include "work/KeyTexts.h"

namespace {

// A key holds 1 to this many bytes, so keyValue must open with at most 32 hex digits.
constexpr int kLongestKey = 16;

bool IsKeyType(const char* keyType, const char* code)
{
    return std::strncmp(keyType, code, 3) == 0;
}

}  // namespace

Outcome CardWork::InitialiseCard(const char* masterKey)
{
    // Only the first 32 characters are checked, and this happens before Authenticate, so a short
    // key never reaches the card.
    if (!HexText::HasDigits(masterKey, 32))
        return Outcome::Plain(kBadMasterKeyText);
    // Authentication and erasure prepare the card; whether the card counts
    // as initialised is decided by the initialisation command alone.
    Authenticate(masterKey, false);
    char command[1000] = {};
    // A driver that cannot build the erase command just skips erasure here, whereas ClearCard
    // reports that; the erase's status is not checked.
    if (card->DelCardCmd(command) == 0)
        SendToCard(command);
    const int status = SendToCard("0105BFC800000F");
    // The pause follows the command even when it failed, before its status is judged.
    platform::SleepMilliseconds(1000);
    if (status != kStatusOk)
        return Outcome::Status("清卡出错!错误编号为：", status);
    return Outcome::Done();
}

int CardWork::InitCard(const char* masterKey)
{
    if (!PassesChecks(kAllChecks))
        return 0;
    return InitialiseCard(masterKey).Report();
}

int CardWork::ClearCard()
{
    if (!PassesChecks(kAllChecks))
        return 0;
    char command[1000] = {};
    if (card->DelCardCmd(command) != 0)
        return Outcome::Plain("没有取得清卡函数命令串！").Report();
    const int status = SendToCard(command);
    if (status != kStatusOk)
        return Outcome::Status("清卡出错!错误编号为：", status).Report();
    return 1;
}

// The driver's key command, built and sent; a command the driver could not
// build is never sent.
Outcome CardWork::BuildAndSendKey(int keyLen, const char* keyType, const char* keyId,
                                  int keyParam1, int keyParam2, const char* keyValue,
                                  int keyMode, const char* masterKey)
{
    char command[1000] = {};
    if (card->WriteKeyCmd(keyLen, keyType, keyId, keyParam1, keyParam2, keyValue, keyMode,
                          masterKey, command) != 0)
        return Outcome::Plain("没有取得装载密钥函数命令串！");
    const int status = SendToCard(command);
    if (status != kStatusOk)
        return Outcome::Status("装载密钥出错!错误编号为：", status);
    return Outcome::Done();
}

Outcome CardWork::WriteKey(int keyLen, const char* keyType, const char* keyId, int keyParam1,
                           int keyParam2, const char* keyValue, int keyMode, char* masterKey)
{
    if (keyType == nullptr || std::strlen(keyType) < 3)
        return Outcome::Plain("密钥类型不正确！");
    if (!HexText::HasDigits(keyId, 2))
        return Outcome::Plain("密钥标识不正确，必须为2位十六进制数！");
    // For example keyLen 8 needs keyValue to start with 16 hex digits; anything after them is not
    // checked here.
    if (keyLen < 1 || keyLen > kLongestKey || !HexText::HasDigits(keyValue, 2 * keyLen))
        return Outcome::Plain("密钥长度与密钥值不符！");

    const std::uint16_t type = card->GetCardType();
    const bool exk = IsKeyType(keyType, "EXK");
    // An EXK in mode 0 is a master-key write, which triggers the reset-file write once the key is
    // sent.
    const bool masterKeyWrite = exk && keyMode == 0;

    // On TECSUN cards any EXK, whatever its identifier, value or mode, is loaded from masterKey by
    // its own command, and no reset file follows.
    if (type == kCardTecsun && exk)
        return LoadTecsunMasterKey(masterKey);

    if (type == kCardCret) {
        if (Outcome prepared = PrepareCretKey(keyType, keyMode, masterKey); !prepared.Ok())
            return prepared;
    }
    // The copy under 00 comes first, so if it fails the key is not written under its own
    // identifier either.
    if (type == kCardWatchdata && IsKeyType(keyType, "STK")) {
        if (Outcome first = WriteWatchdataSessionKeyUnderZero(keyLen, keyType, keyId, keyParam1,
                                                              keyParam2, keyValue, keyMode);
            !first.Ok())
            return first;
    }

    if (Outcome written = BuildAndSendKey(keyLen, keyType, keyId, keyParam1, keyParam2, keyValue,
                                          keyMode, masterKey);
        !written.Ok())
        return written;

    // Families that got their reset information with the MF get none here.
    if (masterKeyWrite && !CardFamilyFacts::Of(type).resetFileWithMf)
        return WriteResetFile(resetInfo);
    return Outcome::Done();
}

int CardWork::LoadKey(int keyLen, const char* keyType, const char* keyId, int keyParam1,
                      int keyParam2, const char* keyValue, int keyMode, char* masterKey)
{
    if (!PassesChecks(kAllChecks))
        return 0;
    return WriteKey(keyLen, keyType, keyId, keyParam1, keyParam2, keyValue, keyMode, masterKey)
        .Report();
}

// A Watchdata session key under another identifier is also kept as 00:
// written there first, then under its own identifier.
Outcome CardWork::WriteWatchdataSessionKeyUnderZero(int keyLen, const char* keyType,
                                                    const char* keyId, int keyParam1,
                                                    int keyParam2, const char* keyValue,
                                                    int keyMode)
{
    // Only two characters are compared; a key already under 00 needs no extra copy.
    if (std::strncmp(keyId, "00", 2) == 0)
        return Outcome::Done();
    return BuildAndSendKey(keyLen, keyType, "00", keyParam1, keyParam2, keyValue, keyMode,
                           nullptr);
}

// TECSUN cards take their master key in one plain command, 80 D4 01 00 13,
// three zero bytes and the 16 key bytes, whatever its mode.
Outcome CardWork::LoadTecsunMasterKey(const char* masterKey)
{
    if (!HexText::HasDigits(masterKey, 32))
        return Outcome::Plain(kBadMasterKeyText);
    const std::string_view key(masterKey, 32);
    const std::string command = CommandBuilder().AddWithData("80D40100", {"000000", key}).Text();
    const int status = SendToCard(command.c_str());
    if (status != kStatusOk)
        return Outcome::Status("装载主控密钥出错!错误编号为：", status);
    return Outcome::Done();
}

int CardWork::CreatPubKey(const char* baseData, const char* keySuffix, char* issuingKeyOut)
{
    static const char kAlphabet[] = "KTRVQHLWPMXBN";
    constexpr std::size_t kDigits = 10;
    constexpr std::size_t kTail = 6;
    const std::size_t suffixLength = keySuffix != nullptr ? std::strlen(keySuffix) : 0;

    // baseData needs at least 16 characters with the first 10 decimal; the last 6 are never read,
    // and the suffix may have up to 6 characters.
    bool usable = baseData != nullptr && strnlen(baseData, 16) == 16 &&
                  issuingKeyOut != nullptr && suffixLength <= kTail;
    for (std::size_t i = 0; usable && i < kDigits; ++i)
        usable = baseData[i] >= '0' && baseData[i] <= '9';
    if (!usable) {
        platform::OperatorUi::ShowNotice("用于生成发行密钥的基础数据必须为16位!");
        return 0;
    }

    char key[kDigits + kTail];
    int index = 0;
    // Each digit advances a running index through the 13 letters modulo 13; one subtraction
    // suffices since the index is at most 12 before adding at most 9. Digits 1234567890 give
    // indices 1,3,6,10,2,8,2,10,6,6.
    for (std::size_t i = 0; i < kDigits; ++i) {
        index += baseData[i] - '0';
        if (index > 12)
            index -= 13;
        key[i] = kAlphabet[index];
    }
    std::memset(key + kDigits, '0', kTail);
    // The suffix sits right-aligned over the zero fill, so suffix 12 makes the tail 000012; an
    // empty or null suffix leaves six zeros.
    if (suffixLength > 0)
        std::memcpy(key + kDigits + kTail - suffixLength, keySuffix, suffixLength);
    // Exactly 16 characters are copied and no terminator is written.
    std::memcpy(issuingKeyOut, key, sizeof key);
    return 1;
}

// A fresh MF, its key file and the new master key, from whatever the card
// held. Every step after the reset changes the card, so the first failure
// ends the insertion with one message.
int CardWork::InsertMKey(const std::uint8_t* oldMasterKey, const std::uint8_t* newMasterKey)
{
    static const char kMfName[] = "7378312E73682EC9E7BBE1B1A3D5CF";
    if (oldMasterKey == nullptr || newMasterKey == nullptr) {
        platform::OperatorUi::Show("主控密钥不能为空！");
        return 0;
    }
    // The reset comes first, so the state checks that follow see the freshly reset card.
    if (!ReaderReset(nullptr, nullptr) || !PassesChecks(kAllChecks))
        return 0;
    if (Outcome ready = CheckPrimitives(); !ready.Ok())
        return ready.Report();

    char keyText[64] = {};  // the key and, on CRET cards, the challenge behind it
    reader->BinToCHex(keyText, oldMasterKey, 16);
    char info[27] = {};
    if (!GetResetInfo("150001234567", info))
        return 0;
    if (Outcome erased = InitialiseCard(keyText); !erased.Ok())
        return erased.Report();

    reader->BinToCHex(keyText, newMasterKey, 16);
    // Kind 0 makes the MF; families keeping reset information with it get the reset file here, the
    // others from the EXK write below, except TECSUN cards, whose EXK bypasses it.
    if (!MakeDirectory(0, nullptr, "3F00", kMfName, 0x33).Ok())
        return Outcome::Plain("创建MF目录失败!").Report();
    // With a null path nothing is selected, so the key file lands in the new MF, and a KEY type
    // takes its identifier from the family facts instead of 0000.
    if (!MakeFile(nullptr, "0000", "KEY", "0007", 0, nullptr, 0, 0, nullptr).Ok()) {
        // The same MF parameters go out again with kind 10, its result ignored; only the key-file
        // message is shown.
        MakeDirectory(10, nullptr, "3F00", kMfName, 0x33);
        return Outcome::Plain("创建密钥文件失败!").Report();
    }
    // The new key is both key value and masterKey; as 32 digits it matches keyLen 16.
    Outcome loaded = WriteKey(16, "EXK", "00", 0, 8, keyText, 0, keyText);
    // Cleared whether or not the write succeeded.
    std::memset(keyText, 0, sizeof keyText);
    if (!loaded.Ok()) {
        MakeDirectory(10, nullptr, "3F00", kMfName, 0x33);
        return loaded.Report();
    }
    return 1;
}
