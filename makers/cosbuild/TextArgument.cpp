/*
 * Checks caller texts against fixed hex, decimal and date-time shapes, and reads hex values. The
 * length checks read with strnlen, so a text is never scanned past one character beyond the
 * longest length accepted. HexValue builds on IsHex.
 */
#include "TextArgument.h"

#include <cstring>
#include <string_view>

#include "text/HexText.h"

namespace cosbuild {
namespace {

bool IsDecimalDigits(std::string_view text)
{
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

int TwoDigits(const char* text)
{
    return (text[0] - '0') * 10 + (text[1] - '0');
}

}  // namespace

bool TextArgument::IsHex(const char* text, std::size_t digits)
{
    return digits % 2 == 0 && HexText::IsExactly(text, digits);
}

bool TextArgument::IsHexBetween(const char* text, std::size_t minDigits, std::size_t maxDigits)
{
    if (text == nullptr)
        return false;
    // Never scan further than the longest text the caller would accept.
    const std::size_t length = strnlen(text, maxDigits + 1);
    return length >= minDigits && length <= maxDigits &&
           HexText::IsHex(std::string_view(text, length));
}

bool TextArgument::IsDecimal(const char* text, std::size_t digits)
{
    if (text == nullptr)
        return false;
    // Bounding the scan at digits + 1 is enough to tell an exact length from a longer text.
    const std::size_t length = strnlen(text, digits + 1);
    return length == digits && IsDecimalDigits(std::string_view(text, length));
}

bool TextArgument::IsDateTime(const char* text)
{
    if (!IsDecimal(text, 14))
        return false;
    // IsDecimal has proved all 14 characters are digits, so each pair is 00-99. The first four
    // digits, the year, are not checked further.
    const int month = TwoDigits(text + 4);
    const int day = TwoDigits(text + 6);
    const int hour = TwoDigits(text + 8);
    const int minute = TwoDigits(text + 10);
    const int second = TwoDigits(text + 12);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 &&
           second <= 59;
}

std::optional<std::uint32_t> TextArgument::HexValue(const char* text, std::size_t digits)
{
    // At most 8 digits, so the value fits in 32 bits.
    if (digits == 0 || digits > 8 || digits % 2 != 0 || !IsHex(text, digits))
        return std::nullopt;
    const auto bytes = HexText::ToBytes(std::string_view(text, digits));
    std::uint32_t value = 0;
    // Most significant first: "3F00" gives the bytes 3F 00 and the value 0x3F00.
    for (std::uint8_t byte : *bytes)
        value = value << 8 | byte;
    return value;
}

bool TextArgument::Is(const char* text, const char* expected)
{
    return text != nullptr && expected != nullptr && std::strcmp(text, expected) == 0;
}

}  // namespace cosbuild
