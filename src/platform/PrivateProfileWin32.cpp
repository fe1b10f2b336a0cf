// Windows: the settings file through the system's own private-profile
// functions, at C:\SiCard.ini unless SICARD_INI names another file.
#include "PrivateProfile.h"

#include <windows.h>

#include <cstdlib>

namespace platform {

PrivateProfile::PrivateProfile(std::string path) : path_(std::move(path)) {}

std::string PrivateProfile::SettingsPath()
{
    if (const char* ini = std::getenv("SICARD_INI"); ini != nullptr && *ini != '\0')
        return ini;
    return "C:\\SiCard.ini";
}

bool PrivateProfile::Exists() const
{
    const DWORD attributes = GetFileAttributesA(path_.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool PrivateProfile::CreateEmpty() const
{
    if (Exists())
        return true;
    const HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_EXISTS && Exists();
    return CloseHandle(file) != 0;
}

std::string PrivateProfile::GetString(const std::string& section, const std::string& key,
                                      const std::string& fallback, std::size_t bufferSize) const
{
    if (bufferSize == 0)
        return {};
    std::string value(bufferSize, '\0');
    const DWORD length =
        GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), value.data(),
                                 static_cast<DWORD>(bufferSize), path_.c_str());
    value.resize(length < bufferSize ? length : bufferSize - 1);
    return value;
}

int PrivateProfile::GetInt(const std::string& section, const std::string& key, int fallback) const
{
    return static_cast<int>(
        GetPrivateProfileIntA(section.c_str(), key.c_str(), fallback, path_.c_str()));
}

bool PrivateProfile::WriteString(const std::string& section, const std::string& key,
                                 const std::string& value) const
{
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                      path_.c_str()) != 0;
}

// One WritePrivateProfileStringA per key: the system's functions offer no
// replacement of several keys at once short of rewriting the whole section,
// which would drop the section's other keys and comments. The keys are
// checked before the first is written, so a refused entry changes nothing;
// a write that fails midway stops there and is reported.
bool PrivateProfile::WriteStrings(const std::string& section, const Entries& entries) const
{
    const auto hasLineBreak = [](const std::string& text) {
        return text.find_first_of("\r\n") != std::string::npos;
    };
    if (hasLineBreak(section))
        return false;
    for (const auto& [key, value] : entries) {
        if (hasLineBreak(key) || hasLineBreak(value))
            return false;
    }
    for (const auto& [key, value] : entries) {
        if (!WriteString(section, key, value))
            return false;
    }
    return true;
}

}  // namespace platform
