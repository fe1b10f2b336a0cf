/*
 * Builds and releases the work object and holds two helpers that every operation shares: the error
 * message with the status word in hex, and the checks that guard card work. The constructor
 * creates the security-module link and the generic card object at once. The reader and card
 * pointers start null, which PassesChecks reports as no open port or no reset card.
 */
#include "CardWork.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "card/WDICCard.h"
#include "platform/OperatorUi.h"
#include "reader/Reader.h"
#include "sm/SMWork.h"

CardWork::CardWork()
{
    reader = nullptr;
    card = nullptr;
    smWork = new SMWork();
    genericCard = new WDICCard();
    memoryCard = 0;
    portHandle = 0;
    std::memset(portName, 0, sizeof portName);
    std::memset(readerTypeText, 0, sizeof readerTypeText);
    std::memset(resetInfo, 0, sizeof resetInfo);
    std::memset(workBuffer, 0, sizeof workBuffer);
}

// Nothing is closed and nothing is sent to a card: the objects are only
// released, each pointer cleared after its object is gone.
CardWork::~CardWork()
{
    delete reader;
    reader = nullptr;
    delete card;
    card = nullptr;
    delete smWork;
    smWork = nullptr;
    delete genericCard;
    genericCard = nullptr;
}

void CardWork::ShowError(const char* message, int status)
{
    char number[16];
    // The cast makes a negative status print as its full unsigned hex, so -1 shows as 0xffffffff;
    // 16 chars fit "0x", 8 digits and the NUL.
    std::snprintf(number, sizeof number, "0x%x", static_cast<unsigned>(status));
    platform::OperatorUi::ShowError(std::string(message != nullptr ? message : "") + number);
}

bool CardWork::PassesChecks(unsigned checks) const
{
    // The checks run in a fixed order and only the first failure is shown. A memory card is
    // therefore refused even when no reader is open.
    if ((checks & kMemoryCardCheck) && memoryCard) {
        platform::OperatorUi::Show("Memory卡无法执行该操作！");
        return false;
    }
    if ((checks & kReaderCheck) && reader == nullptr) {
        platform::OperatorUi::Show("读卡器未初始化，请执行打开端口操作!");
        return false;
    }
    if ((checks & kCardCheck) && card == nullptr) {
        platform::OperatorUi::Show("卡片没有复位，请执行复位操作!");
        return false;
    }
    return true;
}
