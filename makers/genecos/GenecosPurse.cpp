// Generic builders of the purse commands: balance, initialize for load and
// purchase, credit for load, debit for purchase. Every purse command
// addresses the electronic purse (P2 02 where the instruction names one).
#include "genecos.h"

#include "ApduBuilder.h"
#include "CommandBatch.h"
#include "TextArgument.h"
#include "readerkit/Export.h"

using cosbuild::ApduBuilder;
using cosbuild::CommandBatch;
using cosbuild::TextArgument;

namespace {

constexpr int kRefused = CommandBatch::kRefused;
constexpr std::uint8_t kPurse = 0x02;

bool IsKeyIndex(const char* keyIndex)
{
    return TextArgument::IsHex(keyIndex, 2);
}

bool IsAmount(const char* amount)
{
    return TextArgument::IsHex(amount, 8);
}

bool IsTerminal(const char* terminal)
{
    return TextArgument::IsHex(terminal, 12);
}

bool IsMac(const char* mac)
{
    return TextArgument::IsHex(mac, 8);
}

}  // namespace

SICARD_MAKER_EXPORT int Get_Balance(const char* purseId, char* cmdOut)
{
    if (!TextArgument::Is(purseId, "01") && !TextArgument::Is(purseId, "02"))
        return kRefused;
    const auto p2 = static_cast<std::uint8_t>(*TextArgument::HexValue(purseId, 2));
    return CommandBatch().Add(ApduBuilder(0x80, 0x5C, 0x00, p2).Le(0x04)).WriteTo(cmdOut);
}

SICARD_MAKER_EXPORT int Init_Load(const char* keyIndex, const char* amount, const char* terminal,
                                  char* cmdOut)
{
    if (!IsKeyIndex(keyIndex) || !IsAmount(amount) || !IsTerminal(terminal))
        return kRefused;
    return CommandBatch()
        .Add(ApduBuilder(0x80, 0x50, 0x00, kPurse).Data(keyIndex).Data(amount).Data(terminal))
        .WriteTo(cmdOut);
}

SICARD_MAKER_EXPORT int Credit_Load(const char* dateTime, const char* mac2, char* cmdOut)
{
    if (!TextArgument::IsDateTime(dateTime) || !IsMac(mac2))
        return kRefused;
    return CommandBatch()
        .Add(ApduBuilder(0x80, 0x52, 0x00, 0x00).Data(dateTime).Data(mac2))
        .WriteTo(cmdOut);
}

// All three amounts travel to the card: the PSAM's MAC1 covers them in this
// order, so the card needs each of them to check it.
SICARD_MAKER_EXPORT int Init_Purchase(const char* keyIndex, const char* amount1,
                                      const char* amount2, const char* amount3,
                                      const char* terminal, char* cmdOut)
{
    if (!IsKeyIndex(keyIndex) || !IsAmount(amount1) || !IsAmount(amount2) ||
        !IsAmount(amount3) || !IsTerminal(terminal))
        return kRefused;
    return CommandBatch()
        .Add(ApduBuilder(0x80, 0x50, 0x01, kPurse)
                 .Data(keyIndex)
                 .Data(amount1)
                 .Data(amount2)
                 .Data(amount3)
                 .Data(terminal))
        .WriteTo(cmdOut);
}

SICARD_MAKER_EXPORT int Debit_Purchase(const char* serial, const char* dateTime,
                                       const char* mac1, char* cmdOut)
{
    if (!TextArgument::IsHex(serial, 8) || !TextArgument::IsDateTime(dateTime) || !IsMac(mac1))
        return kRefused;
    return CommandBatch()
        .Add(ApduBuilder(0x80, 0x54, 0x01, 0x00).Data(serial).Data(dateTime).Data(mac1))
        .WriteTo(cmdOut);
}
