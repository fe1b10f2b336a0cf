#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Hex text as the scheme writes it: two digits per byte, either case read,
// upper case written.
class HexText {
public:
    // True when every character is a hex digit and the count is even (an
    // empty text is valid).
    static bool IsHex(std::string_view text);
    // The bytes of a valid hex text; nullopt otherwise.
    static std::optional<std::vector<std::uint8_t>> ToBytes(std::string_view text);
    // Upper-case hex digits of the bytes.
    static std::string FromBytes(const std::uint8_t* bytes, std::size_t count);
    static std::string FromBytes(const std::vector<std::uint8_t>& bytes);
};
