#include "PrivateProfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <strings.h>

namespace platform {
namespace {

std::string Trim(const std::string& text)
{
    const char* space = " \t\r\n";
    const auto first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// "[name]" -> name; anything else -> nullopt.
std::optional<std::string> SectionOf(const std::string& line)
{
    const std::string text = Trim(line);
    if (text.size() < 2 || text.front() != '[')
        return std::nullopt;
    const auto close = text.find(']');
    if (close == std::string::npos)
        return std::nullopt;
    return Trim(text.substr(1, close - 1));
}

// "key=value" -> key; comments and other lines -> nullopt.
std::optional<std::string> KeyOf(const std::string& line)
{
    const std::string text = Trim(line);
    if (text.empty() || text.front() == ';' || text.front() == '#')
        return std::nullopt;
    const auto equals = text.find('=');
    if (equals == std::string::npos)
        return std::nullopt;
    return Trim(text.substr(0, equals));
}

std::string ValueOf(const std::string& line)
{
    return Trim(line.substr(line.find('=') + 1));
}

bool MakeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

}  // namespace

PrivateProfile::PrivateProfile(std::string path) : path_(std::move(path)) {}

std::string PrivateProfile::SettingsPath()
{
    if (const char* ini = std::getenv("SICARD_INI"); ini != nullptr && *ini != '\0')
        return ini;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0')
        return std::string(config) + "/SiCard.ini";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config/SiCard.ini";
}

bool PrivateProfile::Exists() const
{
    struct stat info {};
    return stat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool PrivateProfile::CreateEmpty() const
{
    if (Exists())
        return true;
    if (!MakeFolders(path_))
        return false;
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST && Exists();
    return close(fd) == 0;
}

std::vector<std::string> PrivateProfile::ReadLines(bool* crlf) const
{
    std::vector<std::string> lines;
    std::ifstream in(path_, std::ios::binary);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (first && crlf != nullptr)
            *crlf = !line.empty() && line.back() == '\r';
        first = false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::optional<std::string> PrivateProfile::Find(const std::string& section,
                                                const std::string& key) const
{
    bool inSection = false;
    for (const std::string& line : ReadLines(nullptr)) {
        if (const auto name = SectionOf(line)) {
            inSection = SameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto name = KeyOf(line); name && SameName(*name, key))
            return ValueOf(line);
    }
    return std::nullopt;
}

std::string PrivateProfile::GetString(const std::string& section, const std::string& key,
                                      const std::string& fallback, std::size_t bufferSize) const
{
    std::string value = Find(section, key).value_or(fallback);
    if (bufferSize == 0)
        return {};
    if (value.size() > bufferSize - 1)
        value.resize(bufferSize - 1);
    return value;
}

int PrivateProfile::GetInt(const std::string& section, const std::string& key, int fallback) const
{
    const auto value = Find(section, key);
    if (!value)
        return fallback;
    std::size_t i = 0;
    bool negative = false;
    if (i < value->size() && ((*value)[i] == '-' || (*value)[i] == '+'))
        negative = (*value)[i++] == '-';
    long long number = 0;
    for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9'; ++i) {
        number = number * 10 + ((*value)[i] - '0');
        if (number > static_cast<long long>(INT_MAX) + 1)
            number = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return number > INT_MAX ? INT_MIN : static_cast<int>(-number);
    return number > INT_MAX ? INT_MAX : static_cast<int>(number);
}

bool PrivateProfile::WriteString(const std::string& section, const std::string& key,
                                 const std::string& value) const
{
    bool crlf = false;
    std::vector<std::string> lines = ReadLines(&crlf);
    const std::string entry = key + "=" + value;

    bool inSection = false;
    bool sectionSeen = false;
    std::size_t insertAt = lines.size();  // after the last non-blank line of the section
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionOf(lines[i])) {
            inSection = SameName(*name, section);
            if (inSection) {
                sectionSeen = true;
                insertAt = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (const auto name = KeyOf(lines[i]); name && SameName(*name, key)) {
            lines[i] = *name + "=" + value;
            return WriteLines(lines, crlf);
        }
        if (!Trim(lines[i]).empty())
            insertAt = i + 1;
    }
    if (sectionSeen) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    } else {
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
    }
    return WriteLines(lines, crlf);
}

bool PrivateProfile::WriteLines(const std::vector<std::string>& lines, bool crlf) const
{
    if (!MakeFolders(path_))
        return false;
    std::string text;
    for (const std::string& line : lines)
        text += line + (crlf ? "\r\n" : "\n");

    std::string temporary = path_ + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool written = fchmod(fd, 0600) == 0;
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written)
            done += static_cast<std::size_t>(n);
    }
    written = written && fsync(fd) == 0;
    written = (close(fd) == 0) && written;
    if (!written || rename(temporary.c_str(), path_.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
