/*
 * Implements the hex checks and conversions on one digit rule: DigitValue decides what counts as a
 * digit for every check, parse and decode, while FromBytes writes upper case through kDigits.
 */
#include "HexText.h"

#include <limits>

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

}  // namespace

int HexText::DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool HexText::IsHex(std::string_view text)
{
    if (text.size() % 2 != 0)
        return false;
    for (char c : text) {
        if (DigitValue(c) < 0)
            return false;
    }
    return true;
}

bool HexText::HasDigits(const char* text, std::size_t count)
{
    if (text == nullptr)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (DigitValue(text[i]) < 0)
            return false;  // also stops at the terminating NUL
    }
    return true;
}

bool HexText::IsExactly(const char* text, std::size_t count)
{
    // HasDigits has already shown that the first count characters are digits, so none of them is
    // NUL and text[count] is still within the string.
    return HasDigits(text, count) && text[count] == '\0';
}

bool HexText::IsFileId(const char* text) { return IsExactly(text, 4); }

int HexText::ParseNumber(const char* text, int base)
{
    if (text == nullptr)
        return -1;
    // An empty text gives 0 whatever the base, since this test comes before the base is checked.
    if (*text == '\0')
        return 0;
    if (base < 2 || base > 16)
        return -1;

    // A total beyond the int range is refused like a bad digit, so no caller
    // ever sees a wrapped value. Checked after every digit, the total never
    // exceeds what one more digit can add to the int range.
    long long total = 0;
    for (; *text != '\0'; ++text) {
        const int value = DigitValue(*text);
        if (value < 0 || value >= base)
            return -1;
        total = total * base + value;
        // Before each step the total is at most INT_MAX, so total * 16 + 15 stays well inside long
        // long; in base 10, 2147483647 passes and 2147483648 returns -1.
        if (total > std::numeric_limits<int>::max())
            return -1;
    }
    return static_cast<int>(total);
}

std::optional<std::vector<std::uint8_t>> HexText::ToBytes(std::string_view text)
{
    if (!IsHex(text))
        return std::nullopt;
    std::vector<std::uint8_t> bytes(text.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(DigitValue(text[2 * i]) << 4 | DigitValue(text[2 * i + 1]));
    return bytes;
}

std::string HexText::FromBytes(const std::uint8_t* bytes, std::size_t count)
{
    std::string text;
    if (bytes == nullptr)
        return text;
    text.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        // High nibble first, then low: byte 63 writes 3F.
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

std::string HexText::FromBytes(const std::vector<std::uint8_t>& bytes)
{
    return FromBytes(bytes.data(), bytes.size());
}
