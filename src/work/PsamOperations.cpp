// Services of the PSAM in the reader's second slot, and the key
// diversification that the PSAM-assisted operations share.
#include <cstring>
#include <string>

#include "card/ICCard.h"
#include "card/WDICCard.h"
#include "reader/CommandBuilder.h"
#include "reader/Reader.h"
#include "text/HexText.h"
#include "work/CardWork.h"
#include "work/CardholderFields.h"
#include "work/Outcome.h"

namespace {

constexpr const char* kPsamApplication = "D15600000590";

// What the PSAM's refusal of BF DE means, by the number of factors.
constexpr const char* kDiversifyFailed[4] = {
    "分散密钥时(零级密钥)出错!错误编号为：",
    "分散密钥时(一级密钥)出错!错误编号为：",
    "分散密钥时(二级密钥)出错!错误编号为：",
    "分散密钥时(三级密钥)出错!错误编号为：",
};

}  // namespace

// Whatever the outcome, this puts the reader back on the user-card slot before reporting. That way
// every public PSAM operation that routes through here leaves later card commands going to the
// user card, even after failing midway on the PSAM. It returns whatever Report gives for the
// outcome.
int CardWork::BackOnUserCard(const Outcome& outcome)
{
    reader->SelectSlot(portHandle, kUserSlot);
    return outcome.Report();
}

// A false `built` means the card object produced no command string, so nothing is sent. Otherwise
// any status other than kStatusOk becomes a Status outcome carrying the given failure text. The
// response pointers are handed straight to SendToCard.
Outcome CardWork::RunGeneric(bool built, const char* command, const char* failureText,
                             std::uint8_t* responseLength, std::uint8_t* response)
{
    if (!built)
        return Outcome::Plain("卡片命令串生成失败！");
    const int status = SendToCard(command, responseLength, response);
    return status == kStatusOk ? Outcome::Done() : Outcome::Status(failureText, status);
}

// The key level from the usage decides how many factors are checked, in order. For example, level
// 2 requires divData1 and divData2 to be 16 hex digits each and ignores divData3. Level 0 checks
// none of them.
Outcome CardWork::CheckPsamKey(const char* keyUsage, const char* keyIndex, const char* divData1,
                               const char* divData2, const char* divData3)
{
    const int level = CardholderFields::KeyLevel(keyUsage);
    if (level < 0)
        return Outcome::Plain("密钥级数错误!");
    if (!HexText::HasDigits(keyIndex, 2))
        return Outcome::Plain("密钥索引必须为2位十六进制数！");
    const char* factors[3] = {divData1, divData2, divData3};
    for (int i = 0; i < level; ++i) {
        if (!HexText::HasDigits(factors[i], 16))
            return Outcome::Plain("分散因子必须为16位十六进制数！");
    }
    return Outcome::Done();
}

// BF DE: P1 the key usage, P2 the key index, the factors the level asks
// for, then the challenge.
std::string CardWork::DiversifyCommand(const char* keyUsage, const char* keyIndex,
                                       const char* divData1, const char* divData2,
                                       const char* divData3, const std::uint8_t* challenge)
{
    // The callers check the texts with CheckPsamKey first. So the level here is one CheckPsamKey
    // accepted, and each factor it counts has 16 hex characters to copy.
    const int level = CardholderFields::KeyLevel(keyUsage);
    const char* factors[3] = {divData1, divData2, divData3};
    // Holds the factors joined in order, 16 characters each; at level 2 that is 32 hex characters
    // ahead of the challenge.
    std::string factorsHex;
    for (int i = 0; i < level; ++i)
        factorsHex.append(factors[i], 16);
    // The challenge is 8 bytes, so it becomes 16 hex digits, plus the terminating NUL.
    char challengeHex[17] = {};
    reader->BinToCHex(challengeHex, challenge, 8);
    return CommandBuilder()
        .AddWithData("BFDE" + std::string(keyUsage, 2) + std::string(keyIndex, 2),
                     {factorsHex, challengeHex})
        .Text();
}

Outcome CardWork::PSAMDiversify(const char* keyUsage, const char* keyIndex,
                                const char* divData1, const char* divData2,
                                const char* divData3, const std::uint8_t* challenge)
{
    if (Outcome texts = CheckPsamKey(keyUsage, keyIndex, divData1, divData2, divData3);
        !texts.Ok())
        return texts;
    // The level is computed again only to choose the failure text; for example, level 1 picks the
    // second message in kDiversifyFailed.
    const int level = CardholderFields::KeyLevel(keyUsage);
    const std::string command =
        DiversifyCommand(keyUsage, keyIndex, divData1, divData2, divData3, challenge);
    const int status = SendToCard(command.c_str());
    return status == kStatusOk ? Outcome::Done() : Outcome::Status(kDiversifyFailed[level], status);
}

// The PSAM must return at least answerLength bytes. Only the first answerLength are copied out,
// and an answerLength of 0 checks the status alone.
Outcome CardWork::PsamCompute(const std::string& commands, const char* failureText,
                              std::size_t answerLength, std::uint8_t* answer)
{
    std::uint8_t length = 0;
    std::uint8_t response[256] = {};
    const int status = SendToCard(commands.c_str(), &length, response);
    if (status != kStatusOk)
        return Outcome::Status(failureText, status);
    if (length < answerLength)
        return Outcome::Plain("PSAM卡返回的数据长度不对！");
    if (answerLength > 0)
        std::memcpy(answer, response, answerLength);
    return Outcome::Done();
}

// The user card's challenge, encrypted in the PSAM under the working key
// diversified from one of its keys, authenticates the terminal to the card.
Outcome CardWork::PsamExternalAuthSteps(const char* keyId, const char* keyUsage,
                                        const char* keyIndex, const char* divData1,
                                        const char* divData2, const char* divData3,
                                        const char* extraByte)
{
    // The challenge must come from the user card first: it is the value the PSAM encrypts and the
    // card later compares against.
    reader->SelectSlot(portHandle, kUserSlot);
    std::uint8_t challenge[8] = {};
    if (Outcome got = CardChallenge(challenge, "卡片内部产生随机数出错!错误编号为：");
        !got.Ok())
        return got;

    // On the PSAM slot, kPsamApplication is passed to Select_File to build the select command. A
    // card object without Select_File gives `built` false, and nothing is sent.
    reader->SelectSlot(portHandle, kPsamSlot);
    char command[1000] = {};
    const bool built = card->Select_File != nullptr &&
                       card->Select_File(nullptr, kPsamApplication, command) == 0;
    if (Outcome selected = RunGeneric(built, command, "选择目录出错!错误编号为：");
        !selected.Ok())
        return selected;
    if (Outcome diversified =
            PSAMDiversify(keyUsage, keyIndex, divData1, divData2, divData3, challenge);
        !diversified.Ok())
        return diversified;

    // The challenge is turned into hex again for the 80 FA command. The first 8 bytes of the
    // PSAM's answer are the cryptogram.
    char challengeHex[17] = {};
    reader->BinToCHex(challengeHex, challenge, sizeof challenge);
    std::uint8_t cryptogram[8] = {};
    if (Outcome encrypted =
            PsamCompute(CommandBuilder().AddWithData("80FA0000", {challengeHex}).Text(),
                        "加密密钥CIPHER DATA时出错!错误编号为：", sizeof cryptogram, cryptogram);
        !encrypted.Ok())
        return encrypted;

    // The card issued the challenge, so the external authentication has to run on the user-card
    // slot.
    reader->SelectSlot(portHandle, kUserSlot);
    const int status = SicExternalAuth(keyId, extraByte, cryptogram, challenge);
    if (status != kStatusOk)
        return Outcome::Status("执行用户卡外部认证出错!错误编号为：", status);
    return Outcome::Done();
}

// Every text is checked before any slot is selected, so an argument that fails a check sends no
// command. Once the steps start, the result always goes through BackOnUserCard.
int CardWork::PSAM_External_Auth(const char* keyId, const char* keyUsage, const char* keyIndex,
                                 const char* divData1, const char* divData2,
                                 const char* divData3, const char* extraByte)
{
    if (!PassesChecks(kAllChecks))
        return 0;
    if (!HexText::HasDigits(keyId, 2) || !HexText::HasDigits(extraByte, 2))
        return Outcome::Plain("密钥标识或附加字节必须为2位十六进制数！").Report();
    if (Outcome texts = CheckPsamKey(keyUsage, keyIndex, divData1, divData2, divData3);
        !texts.Ok())
        return texts.Report();
    if (Outcome ready = CheckPrimitives(); !ready.Ok())
        return ready.Report();
    return BackOnUserCard(PsamExternalAuthSteps(keyId, keyUsage, keyIndex, divData1, divData2,
                                                divData3, extraByte));
}

// Resets the PSAM, selects the file and reads it with the generic builders
// of the generic card object, so no user card is needed.
Outcome CardWork::ReadPsamFile(const char* path, int fileKind, const char* position,
                               const char* length, std::uint8_t* dataOut)
{
    // Each read resets the PSAM first; the ATR is only needed for the status and is then
    // discarded.
    reader->SelectSlot(portHandle, kPsamSlot);
    std::uint8_t atrLength = 0;
    std::uint8_t atr[256] = {};
    const int reset = reader->ResetCard(portHandle, &atrLength, atr);
    if (reset != kStatusOk)
        return Outcome::Status("PSAM卡复位失败！错误编号为：", reset);
    if (!SelectComponents(path).Ok())
        return Outcome::Plain("PSAM卡选择文件失败！");

    char command[1000] = {};
    // A fileKind of 1 reads a binary file; any other value reads a record.
    const bool binary = fileKind == 1;
    const auto build = binary ? genericCard->Read_Bina : genericCard->Read_Rec;
    const bool built = build != nullptr && build(position, length, command) == 0;
    std::uint8_t answerLength = 0;
    std::uint8_t answer[256] = {};
    if (Outcome read = RunGeneric(built, command,
                                  binary ? "读二进制文件出错!错误编号为："
                                         : "读记录文件出错!错误编号为：",
                                  &answerLength, answer);
        !read.Ok())
        return read;
    // Copies as many bytes as the PSAM returned, up to 255, so dataOut must have room for the full
    // answer.
    if (answerLength > 0)
        std::memcpy(dataOut, answer, answerLength);
    return Outcome::Done();
}

int CardWork::PSAM_ReadFile(const char* path, int fileKind, const char* position,
                            const char* length, std::uint8_t* dataOut)
{
    // Only the memory-card and reader checks run here, and the commands come from genericCard
    // rather than card.
    if (!PassesChecks(kMemoryCardCheck | kReaderCheck))
        return 0;
    if (genericCard == nullptr)
        return Outcome::Plain("卡片没有分配空间!").Report();
    if (path == nullptr || path[0] == '\0')
        return Outcome::Plain("PSAM卡文件路径不能为空！").Report();
    if (!CardholderFields::IsPosition(fileKind, position) ||
        !CardholderFields::IsReadLength(length))
        return Outcome::Plain(CardholderFields::kBadReadTexts).Report();
    if (dataOut == nullptr)
        return Outcome::Plain(CardholderFields::kNoOutputBuffer).Report();
    return BackOnUserCard(ReadPsamFile(path, fileKind, position, length, dataOut));
}
