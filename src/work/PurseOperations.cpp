// Purse balance, load and purchase.
//
// A load and a purchase each run INITIALIZE on the card, which answers with
// its balance, counter and a random number, then CREDIT or DEBIT carrying a
// MAC made from them: for a load the library makes it with the process key
// from the security module; for a purchase the PSAM makes it and then checks
// the card's answer. Every text is checked before the first command, so a
// malformed argument never starts a transaction.
#include <cstring>
#include <initializer_list>
#include <string>

#include "card/ICCard.h"
#include "reader/Reader.h"
#include "text/HexText.h"
#include "work/CardWork.h"
#include "work/Outcome.h"
#include "work/PurseFields.h"

namespace {

constexpr const char* kBadCardKeyIndex = "卡片密钥索引必须为2位十六进制数！";
constexpr const char* kBadSmKeyIndex = "加密机密钥索引必须为4位十六进制数！";
constexpr const char* kBadAmount = "金额必须为不超过8位的十六进制数！";
constexpr const char* kBadDateTime = "交易日期时间必须为14位数字(YYYYMMDDhhmmss)！";
constexpr const char* kBadDivData = "分散数据必须为16位十六进制数！";
constexpr const char* kNoOutput = "输出缓冲区不能为空！";

constexpr const char* kInitFailed = "医疗消费初始化出错!错误编号为：";
constexpr const char* kLoadTacShort = "卡片已完成圈存，但返回的交易验证码不完整！";
constexpr const char* kPurchaseTacShort = "卡片已完成扣款，但返回的交易验证码或MAC2不完整！";

constexpr std::uint8_t kZeroVector[8] = {};
constexpr std::uint8_t kLoadType = 0x31;

bool AllGiven(std::initializer_list<const char*> buffers)
{
    for (const char* buffer : buffers)
        if (buffer == nullptr)
            return false;
    return true;
}

// MAC1 of INITIALIZE FOR LOAD (bytes 12-15 of its answer) over the old
// balance, amount, type and terminal, under the process key.
bool LoadMac1Matches(Reader& reader, const std::uint8_t (&processKey)[8],
                     const std::uint8_t* initAnswer, const char* amount, const char* terminal)
{
    std::uint8_t macInput[15] = {};
    std::memcpy(macInput, initAnswer, 4);
    reader.CHexToBin(macInput + 4, amount, 8);
    macInput[8] = kLoadType;
    reader.CHexToBin(macInput + 9, terminal, 12);
    std::uint8_t mac[8] = {};
    reader.SingleMAC(processKey, kZeroVector, sizeof macInput, macInput, mac);
    return std::memcmp(mac, initAnswer + 12, 4) == 0;
}

// MAC2 of CREDIT FOR LOAD over the amount, type, terminal, date and time,
// under the process key, as 8 hex digits.
void MakeLoadMac2(Reader& reader, const std::uint8_t (&processKey)[8], const char* amount,
                  const char* terminal, const char* dateTime, char (&mac2)[9])
{
    std::uint8_t macInput[18] = {};
    reader.CHexToBin(macInput, amount, 8);
    macInput[4] = kLoadType;
    reader.CHexToBin(macInput + 5, terminal, 12);
    reader.CHexToBin(macInput + 11, dateTime, 14);
    std::uint8_t mac[8] = {};
    reader.SingleMAC(processKey, kZeroVector, sizeof macInput, macInput, mac);
    reader.BinToCHex(mac2, mac, 4);
}

}  // namespace

Outcome CardWork::RunPurseCommand(const char* commands, const char* failureText,
                                  const char* shortText, std::size_t answerBytes,
                                  std::uint8_t (&answer)[256])
{
    std::uint8_t length = 0;
    const int status = SendToCard(commands, &length, answer);
    if (status != kStatusOk)
        return Outcome::Status(failureText, status);
    if (length < answerBytes)
        return Outcome::Plain(shortText);
    return Outcome::Done();
}

// Once the card answers 9000 the purse has moved: the caller must be able
// to record the transaction even when the answer is short.
Outcome CardWork::RunCommittingCommand(const char* commands, const char* failureText,
                                       const char* shortText, std::size_t answerBytes,
                                       char* answerHex)
{
    std::uint8_t length = 0;
    std::uint8_t answer[256] = {};
    const int status = SendToCard(commands, &length, answer);
    if (status != kStatusOk)
        return Outcome::Status(failureText, status);
    const std::size_t given = length < answerBytes ? length : answerBytes;
    answerHex[0] = '\0';
    if (given > 0)
        reader->BinToCHex(answerHex, answer, static_cast<int>(given));
    return given < answerBytes ? Outcome::Plain(shortText) : Outcome::Done();
}

Outcome CardWork::ReadTerminalNumber(char (&terminal)[13], char* terminalOut)
{
    std::uint8_t data[256] = {};
    if (PSAM_ReadFile("0016", 1, "0000", "06", data) != 1)
        return Outcome::Shown();
    reader->BinToCHex(terminal, data, 6);
    std::memcpy(terminalOut, terminal, sizeof terminal);
    return Outcome::Done();
}

int CardWork::GetBalance(const char* purseId, char* balanceOut)
{
    if (!PassesChecks(kAllChecks))
        return 0;
    if (balanceOut == nullptr)
        return Outcome::Plain(kNoOutput).Report();
    if (Outcome ready = CheckPrimitives(); !ready.Ok())
        return ready.Report();
    char command[1000] = {};
    if (card->Get_Balance == nullptr || purseId == nullptr ||
        card->Get_Balance(purseId, command) != 0)
        return Outcome::Plain("没有取得读取余额函数命令串！").Report();
    std::uint8_t answer[256] = {};
    Outcome read = RunPurseCommand(command, "读取余额出错!错误编号为：",
                                   "卡片返回的余额长度不对！", 4, answer);
    if (!read.Ok())
        return read.Report();
    reader->BinToCHex(balanceOut, answer, 4);
    return 1;
}

// ---- Load ------------------------------------------------------------------

int CardWork::AccountLoad(const char* cardKeyIndex, const char* smKeyIndex, const char* amount,
                          const char* dateTime, const char* divData, char* terminalOut,
                          char* counterOut, char* balanceOut, char* tacOut)
{
    if (!PassesChecks(kAllChecks))
        return 0;
    if (!HexText::IsExactly(cardKeyIndex, 2))
        return Outcome::Plain(kBadCardKeyIndex).Report();
    if (!HexText::IsExactly(smKeyIndex, 4))
        return Outcome::Plain(kBadSmKeyIndex).Report();
    char amountField[9] = {};
    if (!PurseFields::MakeAmount(amount, amountField))
        return Outcome::Plain(kBadAmount).Report();
    if (!PurseFields::IsDateTime(dateTime))
        return Outcome::Plain(kBadDateTime).Report();
    if (!HexText::IsExactly(divData, 16))
        return Outcome::Plain(kBadDivData).Report();
    if (!AllGiven({terminalOut, counterOut, balanceOut, tacOut}))
        return Outcome::Plain(kNoOutput).Report();
    if (Outcome ready = CheckPrimitives(); !ready.Ok())
        return ready.Report();
    return LoadPurse(cardKeyIndex, smKeyIndex, amountField, dateTime, divData, terminalOut,
                     counterOut, balanceOut, tacOut)
        .Report();
}

// MAC1 of INITIALIZE FOR LOAD is checked under the process key before the
// card is asked to credit anything; MAC2 of CREDIT FOR LOAD is made under
// the same key. The process key is wiped as soon as it has served.
Outcome CardWork::LoadPurse(const char* cardKeyIndex, const char* smKeyIndex, const char* amount,
                            const char* dateTime, const char* divData, char* terminalOut,
                            char* counterOut, char* balanceOut, char* tacOut)
{
    char terminal[13] = {};
    if (Outcome read = ReadTerminalNumber(terminal, terminalOut); !read.Ok())
        return read;

    char command[1000] = {};
    if (card->Init_Load == nullptr || card->Init_Load(cardKeyIndex, amount, terminal, command) != 0)
        return Outcome::Plain("没有取得圈存初始化函数命令串！");
    std::uint8_t answer[256] = {};
    if (Outcome init = RunPurseCommand(command, kInitFailed, "卡片返回的圈存初始化数据长度不对！",
                                       16, answer);
        !init.Ok())
        return init;
    reader->BinToCHex(counterOut, answer + 4, 2);
    reader->BinToCHex(balanceOut, answer, 4);

    std::uint8_t processKey[8] = {};
    if (Outcome key = LoadProcessKey(smKeyIndex, divData, answer, processKey); !key.Ok())
        return key;
    if (!LoadMac1Matches(*reader, processKey, answer, amount, terminal)) {
        std::memset(processKey, 0, sizeof processKey);
        return Outcome::Plain("医疗消费初始化MAC1出错!");
    }
    char mac2[9] = {};
    MakeLoadMac2(*reader, processKey, amount, terminal, dateTime, mac2);
    std::memset(processKey, 0, sizeof processKey);

    std::memset(command, 0, sizeof command);
    if (card->Credit_Load == nullptr || card->Credit_Load(dateTime, mac2, command) != 0)
        return Outcome::Plain("没有取得圈存函数命令串！");
    return RunCommittingCommand(command, "医疗圈存出错!错误编号为：", kLoadTacShort, 4, tacOut);
}

// The security module derives the process key from the card's answer to
// INITIALIZE FOR LOAD; its text is wiped once converted.
Outcome CardWork::LoadProcessKey(const char* smKeyIndex, const char* divData,
                                 const std::uint8_t* initAnswer, std::uint8_t (&processKey)[8])
{
    // Process data: card random, online counter, 80 00.
    char processData[17] = {};
    reader->BinToCHex(processData, initAnswer + 8, 4);
    reader->BinToCHex(processData + 8, initAnswer + 4, 2);
    std::memcpy(processData + 12, "8000", 5);
    char keyText[100] = {};
    if (GetProcessKey(smKeyIndex, divData, processData, keyText) != 1)
        return Outcome::Shown();  // the link has told the operator why
    if (!HexText::HasDigits(keyText, 16)) {
        std::memset(keyText, 0, sizeof keyText);
        return Outcome::Plain("加密机返回的过程密钥不正确！");
    }
    reader->CHexToBin(processKey, keyText, 16);
    std::memset(keyText, 0, sizeof keyText);
    return Outcome::Done();
}

// ---- Purchase --------------------------------------------------------------

int CardWork::Consume(const char* cardKeyIndex, const char* amount1, const char* amount2,
                      const char* amount3, const char* dateTime, const char* divData,
                      char* terminalOut, char* counterOut, char* balanceOut, char* tacMacOut)
{
    if (!PassesChecks(kAllChecks))
        return 0;
    if (!HexText::IsExactly(cardKeyIndex, 2))
        return Outcome::Plain(kBadCardKeyIndex).Report();
    char fields[3][9] = {};
    const char* const given[3] = {amount1, amount2, amount3};
    for (int i = 0; i < 3; ++i)
        if (!PurseFields::MakeAmount(given[i], fields[i]))
            return Outcome::Plain(kBadAmount).Report();
    if (!PurseFields::IsDateTime(dateTime))
        return Outcome::Plain(kBadDateTime).Report();
    if (!HexText::IsExactly(divData, 16))
        return Outcome::Plain(kBadDivData).Report();
    if (!AllGiven({terminalOut, counterOut, balanceOut, tacMacOut}))
        return Outcome::Plain(kNoOutput).Report();
    if (Outcome ready = CheckPrimitives(); !ready.Ok())
        return ready.Report();
    const char* const amounts[3] = {fields[0], fields[1], fields[2]};
    return PurchaseFromPurse(cardKeyIndex, amounts, dateTime, divData, terminalOut, counterOut,
                             balanceOut, tacMacOut)
        .Report();
}

// The card is debited by DEBIT FOR PURCHASE; the PSAM's check of MAC2 comes
// after, so when that check fails, or the card's answer to DEBIT is short,
// the output buffers already hold the transaction the card has made, for
// the caller to record.
Outcome CardWork::PurchaseFromPurse(const char* cardKeyIndex, const char* const (&amounts)[3],
                                    const char* dateTime, const char* divData,
                                    char* terminalOut, char* counterOut, char* balanceOut,
                                    char* tacMacOut)
{
    char terminal[13] = {};
    if (Outcome read = ReadTerminalNumber(terminal, terminalOut); !read.Ok())
        return read;

    char command[1000] = {};
    if (card->Init_Purchase == nullptr ||
        card->Init_Purchase(cardKeyIndex, amounts[0], amounts[1], amounts[2], terminal,
                            command) != 0)
        return Outcome::Plain("没有取得消费初始化函数命令串！");
    std::uint8_t answer[256] = {};
    if (Outcome init = RunPurseCommand(command, kInitFailed, "卡片返回的消费初始化数据长度不对！",
                                       22, answer);
        !init.Ok())
        return init;
    char counter[5] = {};
    reader->BinToCHex(counter, answer + 14, 2);
    std::memcpy(counterOut, counter, sizeof counter);
    reader->BinToCHex(balanceOut, answer, 4);

    // The PSAM's MAC1 data: card random, offline counter, the three
    // amounts, type 32, date and time, key version 01, algorithm 00 and the
    // card's diversification data.
    char random[9] = {};
    reader->BinToCHex(random, answer + 18, 4);
    const std::string data = std::string(random) + counter + amounts[0] + amounts[1] +
                             amounts[2] + "32" + dateTime + "01" + "00" + divData;
    char serial[9] = {};
    char mac1[9] = {};
    if (Outcome psam = PsamPurchaseMac(data, serial, mac1); !psam.Ok())
        return psam;

    std::memset(command, 0, sizeof command);
    if (card->Debit_Purchase == nullptr ||
        card->Debit_Purchase(serial, dateTime, mac1, command) != 0)
        return Outcome::Plain("没有取得消费函数命令串！");
    if (Outcome debit = RunCommittingCommand(command, "医疗消费出错!错误编号为：",
                                             kPurchaseTacShort, 8, tacMacOut);
        !debit.Ok())
        return debit;
    return PsamCheckMac2(tacMacOut + 8);
}
