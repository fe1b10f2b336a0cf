// The memory-card paths of the PIN and file operations: the reader's own
// memory-card functions instead of card commands.
#include <cstring>

#include "reader/Reader.h"
#include "work/CardWork.h"
#include "work/CardholderFields.h"
#include "work/Outcome.h"

namespace {

constexpr const char* kBadCode = "存储卡密码必须为4位十六进制数！";

}  // namespace

// The card is woken with a warm reset first; its answer is not needed.
void CardWork::WakeMemoryCard()
{
    reader->SelectSlot(portHandle, kUserSlot);
    std::uint8_t length = 0;
    std::uint8_t answer[256] = {};
    reader->MemReset(portHandle, &length, answer);
}

Outcome CardWork::MemoryVerify(const char* pin)
{
    if (!CardholderFields::IsMemoryCode(pin))
        return Outcome::Plain(kBadCode);
    WakeMemoryCard();
    const int result =
        reader->MemVerify(portHandle, static_cast<std::uint8_t>(std::strlen(pin)), pin);
    return result == kStatusOk ? Outcome::Done()
                               : Outcome::Status("校验卡密码失败!错误编号为：", result);
}

Outcome CardWork::MemoryChangePin(const char* oldPin, const char* newPin)
{
    if (!CardholderFields::IsMemoryCode(oldPin) || !CardholderFields::IsMemoryCode(newPin))
        return Outcome::Plain(kBadCode);
    WakeMemoryCard();
    const int result = reader->MemChangePin(
        portHandle, static_cast<std::uint8_t>(std::strlen(newPin)), oldPin, newPin);
    return result == kStatusOk ? Outcome::Done()
                               : Outcome::Status("更改卡密码失败!错误编号为：", result);
}

// Address and length are decimal, within the 64 KiB a memory card can
// address. A position without digits is refused rather than read as
// address 0. The length goes to the reader as given: how much one read may
// carry is the reader's affair (the Watchdata reader's command takes at
// most 255 bytes and refuses more itself).
Outcome CardWork::MemoryRead(const char* position, const char* length, std::uint8_t* dataOut)
{
    const int address = CardholderFields::HasMemoryNumber(position)
                            ? CardholderFields::MemoryNumber(position, 0xFFFF)
                            : -1;
    const int count = CardholderFields::MemoryNumber(length, 0xFFFF);
    if (address < 0 || count < 0)
        return Outcome::Plain("存储卡读取地址或长度不正确！");
    if (dataOut == nullptr)
        return Outcome::Plain(CardholderFields::kNoOutputBuffer);
    const int result = reader->MemRead(portHandle, address, count, dataOut);
    return result == kStatusOk ? Outcome::Done()
                               : Outcome::Status("读文件失败!错误编号为：", result);
}
