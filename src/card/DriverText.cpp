/*
 * Shared helpers for the drivers: exact text matching where null never matches, the "00" reply for
 * steps needing no command, and hex size fields.
 */
#include "DriverText.h"

#include <cstdio>
#include <cstring>

bool DriverText::Is(const char* text, const char* expected)
{
    return text != nullptr && std::strcmp(text, expected) == 0;
}

int DriverText::NothingToSend(char* cmdOut)
{
    if (cmdOut == nullptr)
        return kNotBuilt;
    std::strcpy(cmdOut, "00");
    return 0;
}

bool DriverText::SizeField(long long size, char (&field)[5])
{
    if (size < 0 || size > 0xFFFF)
        return false;
    // The range check keeps this to four digits, so 14353 becomes "3811".
    std::snprintf(field, sizeof field, "%04llx", size);
    return true;
}
