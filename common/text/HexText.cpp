#include "HexText.h"

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// Value of one hex digit of either case, -1 for any other character. Not
// locale-dependent, unlike std::isxdigit.
int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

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
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

std::string HexText::FromBytes(const std::vector<std::uint8_t>& bytes)
{
    return FromBytes(bytes.data(), bytes.size());
}
