// The cardholder's PIN: verification, change, reload through the PSAM and
// unblock.
#include <cstdio>
#include <cstring>
#include <string>

#include "card/ICCard.h"
#include "reader/CommandBuilder.h"
#include "reader/Reader.h"
#include "text/HexText.h"
#include "work/CardWork.h"
#include "work/CardholderFields.h"
#include "work/Outcome.h"

namespace {

constexpr const char* kBadPin = "密码必须为2到12位十六进制数，且位数为偶数！";
constexpr const char* kChallengeFailed = "卡片内部产生随机数出错!错误编号为：";

// The key of the unblock MAC is this constant encrypted under the challenge.
constexpr std::uint8_t kUnblockConstant[8] = {0x3A, 0x7D, 0x5E, 0x19, 0xC2, 0xB8, 0x4F, 0x60};
constexpr std::uint8_t kZeroVector[8] = {};

// 8 bytes as 16 hex digits: the PIN's length in bytes, the PIN, 80, then
// zeros. The PIN has been checked to hold 2 to 12 digits, so 80 always fits.
std::string PinBlock(const char* pin)
{
    char length[3] = {};
    std::snprintf(length, sizeof length, "%02X", static_cast<unsigned>(std::strlen(pin) / 2));
    std::string block = std::string(length) + pin + "80";
    block.resize(16, '0');
    return block;
}

}  // namespace

int CardWork::VeriPIN(const char* pinId, const char* pin)
{
    if (memoryCard)
        return PassesChecks(kReaderCheck) ? MemoryVerify(pin).Report() : 0;
    if (!PassesChecks(kReaderCheck | kCardCheck))
        return 0;
    if (!HexText::IsExactly(pinId, 2))
        return Outcome::Plain("密码标识必须为2位十六进制数！").Report();
    if (!CardholderFields::IsPin(pin))
        return Outcome::Plain(kBadPin).Report();
    char command[1000] = {};
    const bool built = card->Veri_PIN != nullptr && card->Veri_PIN(pinId, pin, command) == 0;
    return RunGeneric(built, command, "pin认证出错!错误编号为：").Report();
}

int CardWork::ChangePIN(const char* oldPin, const char* newPin)
{
    if (memoryCard)
        return PassesChecks(kReaderCheck) ? MemoryChangePin(oldPin, newPin).Report() : 0;
    if (!PassesChecks(kReaderCheck | kCardCheck))
        return 0;
    if (!CardholderFields::IsPin(oldPin) || !CardholderFields::IsPin(newPin))
        return Outcome::Plain(kBadPin).Report();
    char command[1000] = {};
    const bool built =
        card->Change_PIN != nullptr && card->Change_PIN(oldPin, newPin, command) == 0;
    return RunGeneric(built, command, "更改卡密码失败!错误编号为：").Report();
}

// One PSAM computation under the PIN-reload key: the key set-up, then the
// computation. The two are sent one after the other as separate strings
// (the same APDUs in the same order as one batch), so that a refusal of
// either shows only this operation's message.
Outcome CardWork::ComputeUnderReloadKey(const std::string& diversifyCommand,
                                        const std::string& computeCommand,
                                        const char* failureText, std::size_t answerLength,
                                        std::uint8_t* answer)
{
    if (Outcome set = PsamCompute(diversifyCommand, failureText, 0, nullptr); !set.Ok())
        return set;
    return PsamCompute(computeCommand, failureText, answerLength, answer);
}

// The PIN block is encrypted, and the reload command's MAC computed, by the
// PSAM under the PIN-reload key (usage 28, index 09) diversified with the
// card's data and challenge; each computation is preceded by its own set-up.
Outcome CardWork::ReloadPinSteps(const char* newPin, const char* divData)
{
    reader->SelectSlot(portHandle, kUserSlot);
    std::uint8_t challenge[8] = {};
    if (Outcome got = CardChallenge(challenge, kChallengeFailed); !got.Ok())
        return got;

    reader->SelectSlot(portHandle, kPsamSlot);
    SelectComponents("DF01");  // a PSAM without DF01 keeps its keys where it is
    const std::string diversify =
        DiversifyCommand("28", "09", divData, nullptr, nullptr, challenge);
    std::uint8_t encrypted[8] = {};
    if (Outcome done = ComputeUnderReloadKey(
            diversify, CommandBuilder().AddWithData("80FA0000", {PinBlock(newPin)}).Text(),
            "PSAM卡分散数据出错!错误编号为：", sizeof encrypted, encrypted);
        !done.Ok())
        return done;
    char encryptedHex[17] = {};
    reader->BinToCHex(encryptedHex, encrypted, sizeof encrypted);
    std::uint8_t mac[4] = {};
    if (Outcome done = ComputeUnderReloadKey(
            diversify,
            CommandBuilder()
                .AddWithData("80FA0500", {"0000000000000000" "842400010C", encryptedHex, "800000"})
                .Text(),
            "PSAM卡算mac出错!错误编号为：", sizeof mac, mac);
        !done.Ok())
        return done;

    reader->SelectSlot(portHandle, kUserSlot);
    char macHex[9] = {};
    reader->BinToCHex(macHex, mac, sizeof mac);
    char command[1000] = {};
    const bool built = card->Reload_PIN != nullptr &&
                       card->Reload_PIN(encryptedHex, macHex, command) == 0;
    return RunGeneric(built, command, "重设卡密码失败!错误编号为：");
}

int CardWork::ReloadPIN(const char* newPin, const char* divData)
{
    if (!PassesChecks(kAllChecks))
        return 0;
    if (!CardholderFields::IsPin(newPin))
        return Outcome::Plain(kBadPin).Report();
    if (!HexText::IsExactly(divData, 16))
        return Outcome::Plain("分散因子必须为16位十六进制数！").Report();
    if (Outcome ready = CheckPrimitives(); !ready.Ok())
        return ready.Report();
    return BackOnUserCard(ReloadPinSteps(newPin, divData));
}

// PIN UNBLOCK 84 24 00 00 04 with a MAC under the unblock constant
// encrypted under the card's challenge.
Outcome CardWork::UnblockSteps()
{
    std::uint8_t challenge[8] = {};
    if (Outcome got = CardChallenge(challenge, kChallengeFailed); !got.Ok())
        return got;
    std::uint8_t key[8] = {};
    reader->SingleDES(1, challenge, sizeof kUnblockConstant, kUnblockConstant, key);
    std::uint8_t header[5] = {0x84, 0x24, 0x00, 0x00, 0x04};
    std::uint8_t mac[8] = {};
    reader->SingleMAC(key, kZeroVector, sizeof header, header, mac);
    std::memset(key, 0, sizeof key);
    char macHex[9] = {};
    reader->BinToCHex(macHex, mac, 4);
    const int status =
        SendToCard(CommandBuilder().AddWithData("84240000", {macHex}).Text().c_str());
    return status == kStatusOk ? Outcome::Done()
                               : Outcome::Status("密码解锁出错!错误编号为：", status);
}

// The card is reset first, so this works right after the port is opened.
// A failed reset has shown the reset's own message, which says why.
int CardWork::INUnblock(int)
{
    std::uint8_t atrLength = 0;
    std::uint8_t atr[256] = {};
    if (ReaderReset(&atrLength, atr) != 1)
        return 0;
    if (!PassesChecks(kMemoryCardCheck | kCardCheck))
        return 0;
    if (Outcome ready = CheckPrimitives(); !ready.Ok())
        return ready.Report();
    return UnblockSteps().Report();
}
