#pragma once

#include <string>

// Text in the system's ANSI code page, as the Windows build takes paths
// (Windows only: AnsiTextWin32.cpp).
class AnsiText {
public:
    // The text as UTF-16 for the system's wide calls; empty for a text the
    // code page cannot convert.
    static std::wstring Wide(const char* text);
};
