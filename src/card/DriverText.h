#pragma once

#include <cstddef>

// Small pieces the card drivers share when they prepare their makers'
// arguments and their own command strings.
class DriverText {
public:
    // Result of a builder that wrote no command string.
    static constexpr int kNotBuilt = -1;

    // True when text is exactly `expected`.
    static bool Is(const char* text, const char* expected);
    // Writes the empty command string "00" (the family needs nothing sent
    // for the step) and returns 0; kNotBuilt for a null buffer.
    static int NothingToSend(char* cmdOut);
    // A computed size as four lower-case hex digits, right-aligned; false
    // (nothing written) when it is negative or needs more than four digits.
    static bool SizeField(long long size, char (&field)[5]);
};
