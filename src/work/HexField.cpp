/*
 * Hex-text checks built on HasDigits, which IsExactly and IsFileId narrow to exact lengths.
 */
#include "work/HexField.h"

#include <cctype>
#include <cstring>

namespace HexField {

bool HasDigits(const char* text, std::size_t digits)
{
    if (text == nullptr)
        return false;
    for (std::size_t i = 0; i < digits; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;  // also stops at the terminating NUL
    }
    return true;
}

bool IsExactly(const char* text, std::size_t digits)
{
    // Reached only after every earlier character proved non-NUL, so text[digits] lies within the
    // string.
    return HasDigits(text, digits) && text[digits] == '\0';
}

bool IsFileId(const char* text) { return IsExactly(text, 4); }

}  // namespace HexField
