// The PSAM's part in a purchase: MAC1 for the card and the check of the
// card's MAC2. Each step switches to the PSAM slot and back to the user-card
// slot before it returns, whatever the PSAM answered.
#include <cstring>
#include <string>

#include "reader/CommandBuilder.h"
#include "reader/Reader.h"
#include "work/CardWork.h"
#include "work/Outcome.h"

Outcome CardWork::PsamPurchaseMac(const std::string& dataHex, char (&serial)[9], char (&mac1)[9])
{
    reader->SelectSlot(portHandle, kPsamSlot);
    // A failed selection of the purse application shows in the PSAM's
    // answer to 80 70, which is reported.
    SelectComponents("DF01");
    std::uint8_t length = 0;
    std::uint8_t answer[256] = {};
    const int status = SendToCard(
        CommandBuilder().AddWithData("80700100", {dataHex}).Text().c_str(), &length, answer);
    reader->SelectSlot(portHandle, kUserSlot);
    if (status != kStatusOk)
        return Outcome::Status("医疗消费计算MAC1出错!错误编号为：", status);
    if (length < 8)
        return Outcome::Plain("PSAM返回的MAC1数据长度不对！");
    reader->BinToCHex(serial, answer, 4);
    reader->BinToCHex(mac1, answer + 4, 4);
    return Outcome::Done();
}

Outcome CardWork::PsamCheckMac2(const char* mac2)
{
    reader->SelectSlot(portHandle, kPsamSlot);
    const int status = SendToCard(
        CommandBuilder().AddWithData("80720000", {std::string_view(mac2, 8)}).Text().c_str());
    reader->SelectSlot(portHandle, kUserSlot);
    if (status != kStatusOk)
        return Outcome::Status("医疗消费校验MAC2出错!错误编号为：", status);
    return Outcome::Done();
}
