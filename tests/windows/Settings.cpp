#include "Settings.h"

#include <windows.h>

#include <cstdlib>

std::string SettingsFile()
{
    const char* ini = std::getenv("SICARD_INI");
    return ini != nullptr && *ini != '\0' ? ini : "C:\\SiCard.ini";
}

std::string Setting(const char* section, const char* key)
{
    char value[256] = {};
    GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, SettingsFile().c_str());
    return value;
}

void RemoveSettingsFile() { DeleteFileA(SettingsFile().c_str()); }
