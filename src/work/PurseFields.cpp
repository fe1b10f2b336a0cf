/*
 * Turns purse amount texts into fixed 8-character fields and checks transaction date-time texts,
 * so both can be rejected before any command is built.
 */
#include "work/PurseFields.h"

#include <cctype>
#include <cstring>

#include "text/HexText.h"


namespace PurseFields {

bool MakeAmount(const char* amount, char (&field)[9])
{
    if (amount == nullptr)
        return false;
    const std::size_t length = std::strlen(amount);
    if (length > 8 || !HexText::HasDigits(amount, length))
        return false;
    // The field is right-aligned with leading '0' characters; for example, "1F4" (length 3) is
    // copied to offset 5, giving "000001F4".
    std::memset(field, '0', 8);
    std::memcpy(field + 8 - length, amount, length);
    field[8] = '\0';
    return true;
}

namespace {

// Takes two decimal digits; the callers first make sure both characters are digits.
int TwoDigits(const char* text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

}  // namespace

bool IsDateTime(const char* dateTime)
{
    if (dateTime == nullptr)
        return false;
    for (int i = 0; i < 14; ++i)
        if (!std::isdigit(static_cast<unsigned char>(dateTime[i])))
            return false;  // also stops at the terminating NUL
    if (dateTime[14] != '\0')
        return false;
    const int month = TwoDigits(dateTime + 4);
    const int day = TwoDigits(dateTime + 6);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && TwoDigits(dateTime + 8) <= 23 &&
           TwoDigits(dateTime + 10) <= 59 && TwoDigits(dateTime + 12) <= 59;
}

}  // namespace PurseFields
