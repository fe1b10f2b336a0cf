#include "HexText.h"

namespace {

int DigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

bool HexText::IsHex(std::string_view text)
{
    if (text.size() % 2 != 0) {
        return false;
    }
    for (char c : text) {
        if (DigitValue(c) < 0) {
            return false;
        }
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> HexText::ToBytes(std::string_view text)
{
    if (!IsHex(text)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(text.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = std::uint8_t(DigitValue(text[2 * i]) << 4 | DigitValue(text[2 * i + 1]));
    }
    return bytes;
}

std::string HexText::FromBytes(const std::uint8_t* bytes, std::size_t count)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(count * 2);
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
