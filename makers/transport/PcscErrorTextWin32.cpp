// Windows: the system's text of a smart-card result code (winscard.dll's
// codes are system error codes), with the code in hexadecimal, as the
// system's own tools show it.
#include "PcscErrorText.h"

#include <windows.h>

#include <cstdio>

namespace transport {

std::string PcscErrorText(long code)
{
    const DWORD value = static_cast<DWORD>(code);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(value));
    char text[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, value, 0, text, sizeof text, nullptr);
    std::string words(text, length);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' '))
        words.pop_back();
    return words.empty() ? "PC/SC error " + std::string(hex) : words + " (" + hex + ")";
}

}  // namespace transport
