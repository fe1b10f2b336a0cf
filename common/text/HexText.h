#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Hex text as the scheme writes it: two digits per byte, either case read,
// upper case written. Every check here spells out its digits ('0'-'9',
// 'A'-'F', 'a'-'f') instead of asking std::isxdigit, whose answer depends on
// the locale a host may have set.
class HexText {
public:
    // The value of one hex digit of either case; -1 for any other character.
    static int DigitValue(char c);
    // True when every character is a hex digit and the count is even (an
    // empty text is valid).
    static bool IsHex(std::string_view text);
    // True when the text starts with at least `count` hex digits (the
    // terminating NUL stops the run); false for a null text.
    static bool HasDigits(const char* text, std::size_t count);
    // True when the text is exactly `count` hex digits; false for a null text.
    static bool IsExactly(const char* text, std::size_t count);
    // True when the text is a file identifier: exactly 4 hex digits, the
    // one rule of the card drivers and of the file operations alike.
    static bool IsFileId(const char* text);
    // The value of a text as an unsigned number in the given base (2 to 16),
    // either letter case: -1 for a character that is not a digit of the base,
    // for any non-empty text when the base is outside 2 to 16, for a null
    // text, and for a value beyond the int range; 0 for an empty text.
    static int ParseNumber(const char* text, int base);
    // The bytes of a valid hex text; nullopt otherwise.
    static std::optional<std::vector<std::uint8_t>> ToBytes(std::string_view text);
    // Upper-case hex digits of the bytes.
    static std::string FromBytes(const std::uint8_t* bytes, std::size_t count);
    static std::string FromBytes(const std::vector<std::uint8_t>& bytes);
};
