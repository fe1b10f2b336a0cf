#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// A command string: two hex digits of count, then per APDU two hex digits
// of length and that many bytes as hex digits. Anything after the last APDU
// is ignored. Parse() checks the whole string before anything is sent.
class CommandString {
public:
    struct Apdu {
        std::uint8_t length;    // bytes in the APDU
        std::string_view text;  // its 2 * length hex digits
    };

    // The APDUs of a well-formed string in order; false (and nothing in
    // `apdus`) for a null text, a non-hex digit, or a text shorter than its
    // count and lengths declare.
    static bool Parse(const char* text, std::vector<Apdu>& apdus);
};
