#pragma once

#include <string>

// The settings file as the library writes it: C:\SiCard.ini unless
// SICARD_INI names another file.
std::string SettingsFile();
std::string Setting(const char* section, const char* key);
void RemoveSettingsFile();
