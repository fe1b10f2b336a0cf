/*
 * Converts text from the ANSI code page to UTF-16 for the wide Windows calls.
 */
#include "AnsiText.h"

#include <windows.h>

std::wstring AnsiText::Wide(const char* text)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    // Both lengths count the terminating NUL, which std::wstring keeps for itself, so it is cut
    // off.
    wide.resize(wide.size() - 1);
    return wide;
}
