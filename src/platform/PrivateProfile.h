#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// A settings file in the private-profile format: "[section]" lines followed
// by "key=value" lines. Section and key names match without regard to case,
// values are trimmed, and lines the library does not touch (comments,
// unrelated keys, blank lines) survive a write byte for byte. A write lands
// atomically (temporary file, then rename) and the file is kept at mode 0600,
// because it holds key material.
class PrivateProfile {
public:
    explicit PrivateProfile(std::string path);

    // The settings file of the library: $SICARD_INI when set, otherwise
    // ${XDG_CONFIG_HOME:-$HOME/.config}/SiCard.ini.
    static std::string SettingsPath();

    const std::string& Path() const { return path_; }
    bool Exists() const;
    // Creates the file empty (mode 0600) unless it exists; true when it exists afterwards.
    bool CreateEmpty() const;

    // The value of section/key, cut to bufferSize - 1 characters as a
    // caller's buffer of that size would hold it; the default when absent.
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& fallback, std::size_t bufferSize) const;
    // The value read as a decimal integer (optional sign, leading digits; no
    // digits give 0, a value beyond the int range saturates); the default
    // when the key is absent.
    int GetInt(const std::string& section, const std::string& key, int fallback) const;
    // Replaces the key in place or adds it (and its section) at the end.
    bool WriteString(const std::string& section, const std::string& key,
                     const std::string& value) const;

private:
    std::optional<std::string> Find(const std::string& section, const std::string& key) const;
    std::vector<std::string> ReadLines(bool* crlf) const;
    bool WriteLines(const std::vector<std::string>& lines, bool crlf) const;

    std::string path_;
};

}  // namespace platform
