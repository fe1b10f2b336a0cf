/*
 * Counts the characters a conversation puts on the line under T=0. Each exchange is costed from
 * its command length, its P3 byte and its answer length; the list version adds these to the
 * characters of any answers to reset.
 */
#include "WireTime.h"

namespace wire {

namespace {

constexpr std::size_t kHeader = 5;
constexpr std::size_t kProcedureByte = 1;
constexpr std::size_t kStatusWord = 2;

}  // namespace

std::size_t T0Characters(const Exchange& exchange)
{
    const std::size_t length = exchange.command.size();
    const std::size_t answerData =
        exchange.answerLength > kStatusWord ? exchange.answerLength - kStatusWord : 0;
    // No data sent (case 1 or 2): header, the data back behind a procedure
    // byte, the status word.
    if (length <= kHeader)
        return kHeader + (answerData > 0 ? kProcedureByte + answerData : 0) + kStatusWord;
    const std::size_t sent = exchange.command[4];
    // For example, P3 = 4 with a 10-byte answer gives 5+1+4+2 = 12, then 5+1+8+2 = 16 for the GET
    // RESPONSE, 28 in all.
    std::size_t characters = kHeader + kProcedureByte + sent + kStatusWord;
    if (answerData > 0)
        characters += kHeader + kProcedureByte + answerData + kStatusWord;
    return characters;
}

std::size_t T0Characters(const std::vector<Exchange>& exchanges, std::size_t resetCharacters)
{
    std::size_t characters = resetCharacters;
    for (const Exchange& exchange : exchanges)
        characters += T0Characters(exchange);
    return characters;
}

}  // namespace wire
