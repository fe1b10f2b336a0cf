/*
 * Reads and writes the settings file on POSIX systems by loading it into lines, each with its own
 * ending, and writing the whole text back through storage::AtomicFile. Find and Put walk those
 * lines the same way, tracking whether the current line lies in the wanted section; Load gives the
 * lines and Store the bytes. A snapshot keeps one Load result shared by its copies, and its reads
 * consult that instead of the file.
 */
#include "PrivateProfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include <strings.h>

#include "file/AtomicFile.h"

namespace platform {
namespace {

using storage::AtomicFile;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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
    // A lone "[" is not a header, and text after "]" is ignored, so "[Reader] ; note" names Reader
    // and "[]" names the empty section.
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
    // Called only on lines KeyOf accepted, so "=" is present; the value is everything after the
    // first one, so "a=b=c" gives "b=c".
    return Trim(line.substr(line.find('=') + 1));
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

bool MakeFolders(const std::string& path)
{
    // Searching from index 1 skips a leading "/"; each parent is made in turn, so
    // "/home/u/.config/SiCard.ini" makes "/home", "/home/u" and "/home/u/.config", never the
    // file's own name.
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
    const std::string target = AtomicFile::ResolveLinks(path_);
    if (!MakeFolders(target))
        return false;
    // O_EXCL fails rather than open an existing file and O_NOFOLLOW refuses a link in the last
    // place; mode 0600 keeps the key material to its owner.
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // EEXIST still counts as success when a regular file is now there, as when another process
    // created it between the check and the open.
    if (fd < 0)
        return errno == EEXIST && Exists();
    return close(fd) == 0;
}

std::optional<PrivateProfile::Content> PrivateProfile::Load() const
{
    // A writer killed before its rename leaves a temporary beside the file.
    AtomicFile::RemoveStaleTemporaries(path_);
    const AtomicFile::ReadResult read = AtomicFile::Read(path_, kMaxBytes);
    Content content;
    if (read.status == AtomicFile::ReadStatus::Missing)
        return content;
    if (read.status != AtomicFile::ReadStatus::Ok)
        return std::nullopt;

    std::string_view text = read.text;
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        content.byteOrderMark = true;
        text.remove_prefix(kByteOrderMark.size());
    }
    bool newlineSeen = false;
    while (!text.empty()) {
        // Lines split on "\n" only and a "\r" just before it joins the ending, so "a\r\nb" gives
        // "a" with "\r\n", then "b" with no ending; a file ending in a newline adds no empty last
        // line.
        const auto end = text.find('\n');
        Line line;
        if (end == std::string_view::npos) {
            line.text = text;
            text = {};
        } else {
            const bool crlf = end > 0 && text[end - 1] == '\r';
            line.text = text.substr(0, crlf ? end - 1 : end);
            line.ending = crlf ? "\r\n" : "\n";
            text.remove_prefix(end + 1);
            if (!newlineSeen)
                content.newline = line.ending;
            newlineSeen = true;
        }
        content.lines.push_back(std::move(line));
    }
    return content;
}

bool PrivateProfile::Store(const Content& content) const
{
    std::string text = content.byteOrderMark ? std::string(kByteOrderMark) : std::string();
    for (const Line& line : content.lines)
        text += line.text + line.ending;
    return MakeFolders(AtomicFile::ResolveLinks(path_)) && AtomicFile::Replace(path_, text);
}

struct PrivateProfile::Frozen {
    std::optional<Content> content;  // nullopt: the file could not be read
};

PrivateProfile PrivateProfile::Snapshot() const
{
    PrivateProfile copy(path_);
    // The copy shares one read result held const; copies of the snapshot share it too, and it
    // lives until the last of them goes.
    copy.frozen_ = std::make_shared<const Frozen>(Frozen{Load()});
    return copy;
}

std::optional<std::string> PrivateProfile::Find(const std::string& section,
                                                const std::string& key) const
{
    const std::optional<Content> loaded = frozen_ ? std::nullopt : Load();
    const std::optional<Content>& content = frozen_ ? frozen_->content : loaded;
    if (!content)
        return std::nullopt;
    bool inSection = false;
    for (const Line& line : content->lines) {
        if (const auto name = SectionOf(line.text)) {
            // Each header turns the section on or off, so a section split over several headers is
            // searched in all its parts, and the first matching key wins.
            inSection = SameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto name = KeyOf(line.text); name && SameName(*name, key))
            return ValueOf(line.text);
    }
    return std::nullopt;
}

std::string PrivateProfile::GetString(const std::string& section, const std::string& key,
                                      const std::string& fallback, std::size_t bufferSize) const
{
    // The fallback is cut like a found value: bufferSize 10 turns "0123456789ab" into "012345678",
    // and bufferSize 0 gives an empty string.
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
        // Clamping at INT_MAX + 1 keeps the sum from overflowing: "99999999999" gives INT_MAX,
        // "-2147483648" gives INT_MIN, "+12abc" gives 12 and "abc" gives 0.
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
    return WriteStrings(section, {{key, value}});
}

bool PrivateProfile::WriteStrings(const std::string& section, const Entries& entries) const
{
    // Every text is checked before the file is loaded, so a refusal leaves the file untouched.
    if (HasLineBreak(section))
        return false;
    for (const auto& [key, value] : entries) {
        if (HasLineBreak(key) || HasLineBreak(value))
            return false;
    }
    std::optional<Content> content = Load();
    if (!content)
        return false;
    // All keys go into one loaded copy and one Store; a key repeated in entries ends with its last
    // value, because the second Put finds the line the first one added.
    for (const auto& [key, value] : entries)
        Put(*content, section, key, value);
    return Store(*content);
}

// Replaces the key in place (keeping its line ending) or adds it after the
// last non-blank line of its section, or adds the section at the end.
void PrivateProfile::Put(Content& content, const std::string& section, const std::string& key,
                         const std::string& value)
{
    std::vector<Line>& lines = content.lines;
    bool inSection = false;
    std::optional<std::size_t> insertAt;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionOf(lines[i].text)) {
            inSection = SameName(*name, section);
            if (inSection)
                insertAt = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (const auto name = KeyOf(lines[i].text); name && SameName(*name, key)) {
            // The key keeps its spelling from the file but loses the spaces around "=": "  Port =
            // 5" written with 7 becomes "Port=7", and its line ending is untouched.
            lines[i].text = *name + "=" + value;
            return;
        }
        // Only non-blank lines move the insertion point, so blank lines closing a section stay
        // after the new key.
        if (!Trim(lines[i].text).empty())
            insertAt = i + 1;
    }
    std::vector<Line> added;
    if (!insertAt) {
        added.push_back({"[" + section + "]", content.newline});
        insertAt = lines.size();
    }
    added.push_back({key + "=" + value, content.newline});
    // The line before the new ones may be a last line without an ending.
    if (*insertAt > 0 && lines[*insertAt - 1].ending.empty())
        lines[*insertAt - 1].ending = content.newline;
    // For "[a]\nx=1" with no final ending, putting y=v into a gives "[a]\nx=1\ny=v\n".
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insertAt), added.begin(), added.end());
}

}  // namespace platform
