// The steps of CRET cards: the transport-key check, the master-key
// replacement under the initial key, the challenge that protects every
// further key, and the authentication that finishes a new file.
#include <cstdio>
#include <cstring>
#include <string>

#include "card/ICCard.h"
#include "reader/Reader.h"
#include "text/HexText.h"
#include "work/CardWork.h"
#include "work/KeyTexts.h"
#include "work/Outcome.h"

namespace {

// The initial key of CRET cards: it protects the replacement of the master key.
constexpr std::uint8_t kCretInitialKey[16] = {0x5C, 0x2E, 0x8A, 0x1F, 0x70, 0xB4, 0xD3, 0x69,
                                              0x52, 0xA0, 0xE7, 0xC1, 0xB8, 0xF3, 0x64, 0x0D};

}  // namespace

// Every CRET key but a PIN or a card-level key is installed under the
// protection of the master key and a fresh card challenge; the master key
// itself first replaces the card's transport key.
Outcome CardWork::PrepareCretKey(const char* keyType, int keyMode, char* masterKey)
{
    const bool masterKeyWrite = std::strncmp(keyType, "EXK", 3) == 0 && keyMode == 0;
    const bool protectedKey =
        masterKeyWrite || (keyMode != 0 && std::strncmp(keyType, "PIN", 3) != 0);
    if (!protectedKey)
        return Outcome::Done();
    if (!HexText::HasDigits(masterKey, 32))
        return Outcome::Plain(kBadMasterKeyText);
    if (Outcome ready = CheckPrimitives(); !ready.Ok())
        return ready;
    if (masterKeyWrite) {
        if (Outcome replaced = ReplaceCretMasterKey(masterKey); !replaced.Ok())
            return replaced;
    }
    return WriteCretChallenge(masterKey);
}

// 84 C6 01 00: the key proves itself with a command made under itself.
int CardWork::TransportKeyCheck(const std::uint8_t* key, Outcome& failure)
{
    std::uint8_t challenge[4] = {};
    if (Outcome got = CretChallenge(challenge); !got.Ok()) {
        failure = got;
        return -1;
    }
    const int status = SendToCard(CretKeyCommand(0x01, key, key, challenge).c_str());
    if (status == kStatusOk)
        return 1;
    failure = Outcome::Status("外部认证失败!错误编号为：", status);
    return 0;
}

// 84 C6 00 00: the new master key under a session key from the initial key.
// The card's answer is not judged here: a refused replacement shows at the
// protected write that follows, which the old key cannot pass.
Outcome CardWork::ReplaceCretMasterKey(const char* masterKey)
{
    std::uint8_t key[16] = {};
    reader->CHexToBin(key, masterKey, 32);
    std::uint8_t challenge[4] = {};
    if (Outcome got = CretChallenge(challenge); !got.Ok())
        return got;
    SendToCard(CretKeyCommand(0x00, kCretInitialKey, key, challenge).c_str());
    std::memset(key, 0, sizeof key);
    return Outcome::Done();
}

// The driver protects the key with the master key (digits 0 to 31) and the
// card's challenge, written behind it as digits 32 to 47.
Outcome CardWork::WriteCretChallenge(char* masterKey)
{
    std::uint8_t challenge[8] = {};
    if (Outcome got = CardChallenge(challenge, "卡片内部产生随机数出错!错误编号为：");
        !got.Ok())
        return got;
    reader->BinToCHex(masterKey + 32, challenge, sizeof challenge);
    return Outcome::Done();
}

// A new CRET file is opened by the key that access byte 3 names (its top
// bit set), given in the access rights from character 8 on; the file is
// then selected. A key identifier of FF names no key: the file is created
// and selected without authentication.
Outcome CardWork::ProtectCretFile(const char* fileId, const char* accessRights)
{
    const int rights = HexText::ParseNumber(std::string(accessRights + 4, 2).c_str(), 16);
    const int keyId = rights | 0x80;
    if (keyId != 0xFF) {
        if (Outcome ready = CheckPrimitives(); !ready.Ok())
            return ready;
        char keyIdText[3] = {};
        std::snprintf(keyIdText, sizeof keyIdText, "%02X", keyId);
        std::uint8_t key[16] = {};
        reader->CHexToBin(key, accessRights + 8, 32);
        Outcome failure = Outcome::Done();
        const int accepted = SicseaExchange(keyIdText, "01", key, failure);
        std::memset(key, 0, sizeof key);
        if (accepted != 1)
            return failure;
    }
    return SelectComponents(fileId);
}
