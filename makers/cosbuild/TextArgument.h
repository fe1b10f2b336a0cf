#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace cosbuild {

// Checks of the NUL-terminated texts a COS builder takes from its caller.
// Every check accepts a null pointer and simply fails on it, so a builder
// can test its arguments before touching any of them. Hex digits are read
// in either case.
class TextArgument {
public:
    // Exactly `digits` hex digits, an even count.
    static bool IsHex(const char* text, std::size_t digits);
    // An even number of hex digits, at least minDigits and at most maxDigits.
    static bool IsHexBetween(const char* text, std::size_t minDigits, std::size_t maxDigits);
    // Exactly `digits` decimal digits.
    static bool IsDecimal(const char* text, std::size_t digits);
    // 14 decimal digits YYYYMMDDhhmmss with month 01-12, day 01-31, hour
    // 00-23, minute and second 00-59.
    static bool IsDateTime(const char* text);
    // The value of a text of exactly `digits` hex digits (2, 4, 6 or 8),
    // most significant first; nullopt for any other text.
    static std::optional<std::uint32_t> HexValue(const char* text, std::size_t digits);
    // True when the text is exactly `expected` (case-sensitive).
    static bool Is(const char* text, const char* expected);
};

}  // namespace cosbuild
