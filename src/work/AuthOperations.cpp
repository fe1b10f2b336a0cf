// External authentication of the terminal to the card.
#include <cstring>
#include <string>

#include "card/ICCard.h"
#include "reader/CommandBuilder.h"
#include "reader/Reader.h"
#include "text/HexText.h"
#include "work/CardFamilyFacts.h"
#include "work/CardWork.h"
#include "work/Outcome.h"

namespace {

constexpr const char* kRefused = "外部认证失败!错误编号为：";
constexpr const char* kChallengeFailed = "随机数产生出错!错误编号为：";
// Shared by SICSEA and Authenticate: the key is 32 hex digits, which convert to 16 bytes.
constexpr const char* kBadKey = "认证密钥必须为32位十六进制数！";

// The default key of Watchdata cards, used as it stands as a 16-byte key.
constexpr std::uint8_t kFixedWDKey[16] = {'Q', 'Z', 'V', 'T', 'R', 'K', 'M', 'W',
                                          'P', 'L', 'H', 'x', 'n', 'd', 'G', 'S'};
// The key of blank CRET and TECSUN cards.
constexpr std::uint8_t kBlankCardKey[16] = {0x5C, 0x2E, 0x8A, 0x1F, 0x70, 0xB4, 0xD3, 0x69,
                                            0x52, 0xA0, 0xE7, 0xC1, 0xB8, 0xF3, 0x64, 0x0D};

}  // namespace

// GET CHALLENGE, then EXTERNAL AUTHENTICATE with key 00 and the challenge
// under the triple-DES key.
int CardWork::ExternalAuthenticate(const std::uint8_t* key, Outcome& failure)
{
    std::uint8_t challenge[8] = {};
    // A failed challenge returns -1, telling callers that no authentication was sent, as opposed
    // to 0 when the card refused it. The retry loops stop at once on -1.
    if (Outcome got = CardChallenge(challenge, kChallengeFailed); !got.Ok()) {
        failure = got;
        return -1;
    }
    // The hex text of the cryptogram is built in workBuffer. The zero fill leaves a terminator
    // after the 16 digits that BinToCHex writes.
    std::memset(workBuffer, 0, sizeof workBuffer);
    std::uint8_t cryptogram[8] = {};
    reader->TripleDES(1, key, sizeof challenge, challenge, cryptogram);
    char* hex = reinterpret_cast<char*>(workBuffer);
    reader->BinToCHex(hex, cryptogram, sizeof cryptogram);
    const int status = SendToCard(CommandBuilder().AddWithData("00820000", {hex}).Text().c_str());
    // Only kStatusOk counts as accepted; any other status word goes into failure together with
    // kRefused.
    if (status == kStatusOk)
        return 1;
    failure = Outcome::Status(kRefused, status);
    return 0;
}

// EXTERNAL AUTHENTICATE carrying the cryptogram and the challenge it was
// made from, and an extra byte unless that is 00.
int CardWork::SicExternalAuth(const char* keyId, const char* extraByte,
                              const std::uint8_t* cryptogram, const std::uint8_t* challenge)
{
    char cryptogramHex[17] = {};
    char challengeHex[17] = {};
    reader->BinToCHex(cryptogramHex, cryptogram, 8);
    reader->BinToCHex(challengeHex, challenge, 8);
    // Only the first two characters are compared. "00" adds no third field, while any other byte,
    // such as "01", is appended as two hex digits.
    const bool extra = std::strncmp(extraByte, "00", 2) != 0;
    const std::string command =
        CommandBuilder()
            .AddWithData("008200" + std::string(keyId, 2),
                         {cryptogramHex, challengeHex, std::string_view(extraByte, extra ? 2 : 0)})
            .Text();
    // Returns the card's status word unchanged; SicseaExchange compares it with kStatusOk.
    return SendToCard(command.c_str());
}

// The cryptogram is the challenge DES-encrypted under the challenge
// triple-DES-encrypted under the key.
int CardWork::SicseaExchange(const char* keyId, const char* extraByte, const std::uint8_t* key,
                             Outcome& failure)
{
    std::uint8_t challenge[8] = {};
    if (Outcome got = CardChallenge(challenge, kChallengeFailed); !got.Ok()) {
        failure = got;
        return -1;
    }
    std::uint8_t temporary[8] = {};
    std::uint8_t cryptogram[8] = {};
    reader->TripleDES(1, key, sizeof challenge, challenge, temporary);
    // The triple-DES result is used as a single-DES key over the same challenge, then zeroed
    // because it is key material.
    reader->SingleDES(1, temporary, sizeof challenge, challenge, cryptogram);
    std::memset(temporary, 0, sizeof temporary);
    const int status = SicExternalAuth(keyId, extraByte, cryptogram, challenge);
    if (status == kStatusOk)
        return 1;
    failure = Outcome::Status(kRefused, status);
    return 0;
}

int CardWork::SICSEA(const char* keyId, const char* extraByte, const char* key)
{
    // Checks run in this order: the general checks, both 2-digit fields, the key, then the
    // primitives. Any failure is reported before anything reaches the card.
    if (!PassesChecks(kAllChecks))
        return 0;
    if (!HexText::HasDigits(keyId, 2) || !HexText::HasDigits(extraByte, 2))
        return Outcome::Plain("密钥标识或附加字节必须为2位十六进制数！").Report();
    if (!HexText::HasDigits(key, 32))
        return Outcome::Plain(kBadKey).Report();
    if (Outcome ready = CheckPrimitives(); !ready.Ok())
        return ready.Report();
    std::uint8_t keyBytes[16] = {};
    reader->CHexToBin(keyBytes, key, 32);
    Outcome failure = Outcome::Done();
    const int accepted = SicseaExchange(keyId, extraByte, keyBytes, failure);
    // The binary key is zeroed whatever the exchange returned.
    std::memset(keyBytes, 0, sizeof keyBytes);
    // failure holds the outcome of the step that failed, either the challenge (-1) or the card's
    // refusal (0).
    return accepted == 1 ? 1 : failure.Report();
}

// Two tries with the Watchdata default key (one with the caller's key when
// clearing), then the SICSEA exchange with the caller's key.
Outcome CardWork::AuthenticateWatchdata(const std::uint8_t* key, bool clearing)
{
    Outcome failure = Outcome::Done();
    // When not clearing, the fixed key is tried twice. A challenge failure ends the method at
    // once, with no SICSEA fallback.
    for (int attempt = 0; attempt < (clearing ? 1 : 2); ++attempt) {
        const int result = ExternalAuthenticate(clearing ? key : kFixedWDKey, failure);
        if (result == 1)
            return Outcome::Done();
        if (result < 0)
            return failure;
    }
    // Reached only after every ExternalAuthenticate was refused. SicseaExchange overwrites
    // failure, so the reported error is that of the last step.
    return SicseaExchange("00", "00", key, failure) == 1 ? Outcome::Done() : failure;
}

Outcome CardWork::AuthenticateCret(const std::uint8_t* key, bool clearing)
{
    Outcome failure = Outcome::Done();
    // Outside clearing, the blank-card key is tried first, so a blank card passes without the
    // caller's key. A negative result stops before the caller's key is tried.
    if (!clearing) {
        const int blank = TransportKeyCheck(kBlankCardKey, failure);
        if (blank == 1)
            return Outcome::Done();
        if (blank < 0)
            return failure;
    }
    return TransportKeyCheck(key, failure) == 1 ? Outcome::Done() : failure;
}

// Clearing a TECSUN card always uses the blank-card key.
Outcome CardWork::AuthenticateTecsun(const std::uint8_t* key, bool clearing)
{
    Outcome failure = Outcome::Done();
    return SicseaExchange("00", "00", clearing ? kBlankCardKey : key, failure) == 1
               ? Outcome::Done()
               : failure;
}

Outcome CardWork::AuthenticateMingwah(const std::uint8_t* key)
{
    Outcome failure = Outcome::Done();
    const int result = ExternalAuthenticate(key, failure);
    if (result == 1)
        return Outcome::Done();
    if (result < 0)
        return failure;
    return SicseaExchange("00", "00", key, failure) == 1 ? Outcome::Done() : failure;
}

Outcome CardWork::Authenticate(const char* key, bool clearing)
{
    const std::uint16_t type = card->GetCardType();
    // When the card family clears with the blank key, the caller's key is neither checked nor
    // converted, and keyBytes stays all zero.
    const bool keyUsed = !(clearing && CardFamilyFacts::Of(type).clearsWithBlankKey);
    if (keyUsed && !HexText::HasDigits(key, 32))
        return Outcome::Plain(kBadKey);
    if (Outcome ready = CheckPrimitives(); !ready.Ok())
        return ready;
    std::uint8_t keyBytes[16] = {};
    if (keyUsed)
        reader->CHexToBin(keyBytes, key, 32);

    // This message remains for any type not named in the switch, and then nothing is sent to the
    // card.
    Outcome result = Outcome::Plain("该卡片类型不支持外部认证！");
    switch (type) {
    case kCardWatchdata: result = AuthenticateWatchdata(keyBytes, clearing); break;
    case kCardCret: result = AuthenticateCret(keyBytes, clearing); break;
    case kCardTecsun: result = AuthenticateTecsun(keyBytes, clearing); break;
    case kCardMingwah: result = AuthenticateMingwah(keyBytes); break;
    default: break;
    }
    // Zeroed on every path, including an unsupported type.
    std::memset(keyBytes, 0, sizeof keyBytes);
    return result;
}

int CardWork::AllAuth(const char* key)
{
    if (!PassesChecks(kAllChecks))
        return 0;
    // AllAuth and ClearAuth differ only in the clearing flag; Report turns the Outcome into the
    // returned int.
    return Authenticate(key, false).Report();
}

int CardWork::ClearAuth(const char* key)
{
    if (!PassesChecks(kAllChecks))
        return 0;
    return Authenticate(key, true).Report();
}
