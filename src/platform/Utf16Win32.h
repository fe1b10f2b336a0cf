#pragma once

#include <string>

namespace platform {

// The library's UTF-8 texts as the wide Windows functions take them, and back.
std::wstring Utf16(const std::string& text);
std::string Utf8(const std::wstring& text);

}  // namespace platform
