/*
 * Parses the port text by hand so that the field's bounds, the blanks, the sign and the int range
 * are all checked before a number is given back.
 */
#include "PortField.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "TolvarICCard.h"

namespace platform {

bool PortField::Parse(const char* text, int& port)
{
    if (text == nullptr)
        return false;
    const std::size_t length = strnlen(text, sizeof(TolvarSmDialog::portText));
    if (length == sizeof(TolvarSmDialog::portText))
        return false;  // not terminated within the field
    std::size_t i = 0;
    while (i < length && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    std::size_t digits = 0;
    for (; i < length && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
        // Stopping at INT_MAX + 1 keeps the sum from overflowing and still lets "-2147483648"
        // through; "2147483648" is refused further down.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    while (i < length && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // At least one digit and nothing after the trailing blanks: " -42 " gives -42, while "+" and
    // "12a" fail.
    if (digits == 0 || i != length)
        return false;
    if (negative)
        value = -value;
    if (value > INT_MAX || value < INT_MIN)
        return false;
    port = static_cast<int>(value);
    return true;
}

}  // namespace platform
