// Card exchanges shared by the issuing and authentication operations.
#include <cstring>
#include <string>

#include "card/ICCard.h"
#include "reader/CommandBuilder.h"
#include "reader/Reader.h"
#include "work/CardWork.h"
#include "work/Outcome.h"

namespace {

constexpr std::uint8_t kZeroVector[8] = {};

}  // namespace

// Without a length or response pointer the call hands the reader a local length and 256-byte
// buffer, so the reader always has somewhere to write; that answer is then dropped and only the
// status word comes back.
int CardWork::SendToCard(const char* commands, std::uint8_t* responseLength,
                         std::uint8_t* response)
{
    std::uint8_t ownLength = 0;
    std::uint8_t ownResponse[256] = {};
    return reader->SendCommands(portHandle, commands,
                                responseLength != nullptr ? responseLength : &ownLength,
                                response != nullptr ? response : ownResponse);
}

// Every one of the five primitives and the reader itself must be present; any gap gives the same
// single message.
Outcome CardWork::CheckPrimitives() const
{
    if (reader != nullptr && reader->CHexToBin != nullptr && reader->BinToCHex != nullptr &&
        reader->SingleDES != nullptr && reader->TripleDES != nullptr &&
        reader->SingleMAC != nullptr)
        return Outcome::Done();
    return Outcome::Plain("读卡器函数库缺少加密或转换函数，无法执行该操作！");
}

Outcome CardWork::CardChallenge(std::uint8_t (&challenge)[8], const char* failureText)
{
    char command[1000] = {};
    // A missing builder and a builder that returns nonzero both give the same message.
    if (card->Get_Rand == nullptr || card->Get_Rand(8, command) != 0)
        return Outcome::Plain("没有取得产生随机数函数命令串！");
    std::uint8_t length = 0;
    std::uint8_t response[256] = {};
    const int status = SendToCard(command, &length, response);
    if (status != kStatusOk)
        return Outcome::Status(failureText, status);
    // Fewer than 8 answer bytes is refused; a longer answer keeps its first 8.
    if (length < sizeof challenge)
        return Outcome::Plain("卡片返回的随机数长度不对！");
    std::memcpy(challenge, response, sizeof challenge);
    return Outcome::Done();
}

Outcome CardWork::CretChallenge(std::uint8_t (&challenge)[4])
{
    std::uint8_t length = 0;
    std::uint8_t response[256] = {};
    // A fixed command string, so no card builder is needed for the 4-byte challenge.
    const int status = SendToCard("010580CC000004", &length, response);
    if (status != kStatusOk)
        return Outcome::Status("得到随机数出错!错误编号为：", status);
    if (length < sizeof challenge)
        return Outcome::Plain("卡片返回的随机数长度不对！");
    std::memcpy(challenge, response, sizeof challenge);
    return Outcome::Done();
}

// The session key is the challenge and four zero bytes under the 16-byte
// `sessionSource`; the command carries the byte 10 and `payloadKey`,
// DES-encrypted under the session key (17 bytes padded to 24), and the DES
// MAC of its header and that cryptogram.
std::string CardWork::CretKeyCommand(std::uint8_t p1, const std::uint8_t* sessionSource,
                                     const std::uint8_t* payloadKey,
                                     const std::uint8_t* challenge)
{
    std::uint8_t seed[8] = {};
    std::memcpy(seed, challenge, 4);
    std::uint8_t session[8] = {};
    reader->TripleDES(1, sessionSource, sizeof seed, seed, session);

    // The 17 plain bytes are the length byte and the key, built in the shared workBuffer and
    // cleared again right after encryption.
    std::uint8_t* plain = workBuffer;
    plain[0] = 0x10;
    std::memcpy(plain + 1, payloadKey, 16);
    // The Lc 0x1C is 28: the 24-byte cryptogram plus the 4 MAC bytes sent after it. Keeping the
    // header and cryptogram in one array lets a single MAC call cover all 29 bytes.
    std::uint8_t macInput[5 + 24] = {0x84, 0xC6, p1, 0x00, 0x1C};
    std::uint8_t* cryptogram = macInput + 5;
    // The cryptogram is written straight behind the header, so no copy is needed before the MAC.
    reader->SingleDES(1, session, 17, plain, cryptogram);
    std::memset(plain, 0, 17);  // the key in clear is needed no longer
    std::uint8_t mac[8] = {};
    reader->SingleMAC(session, kZeroVector, sizeof macInput, macInput, mac);

    // This holds 58 hex digits for the 29 bytes, plus the NUL.
    char hex[2 * sizeof macInput + 1] = {};
    reader->BinToCHex(hex, macInput, sizeof macInput);
    char macHex[2 * 4 + 1] = {};
    // Only the first 4 of the 8 MAC bytes are sent, as 8 hex digits.
    reader->BinToCHex(macHex, mac, 4);
    std::memset(session, 0, sizeof session);
    // The builder is given the header and cryptogram digits, then the MAC digits, then "04", in
    // that order.
    return CommandBuilder().Add({hex, macHex, "04"}).Text();
}
