#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A settings file in the private-profile format: "[section]" lines followed
// by "key=value" lines. Section and key names match without regard to case,
// values are trimmed, and lines the library does not touch (comments,
// unrelated keys, blank lines) survive a write byte for byte, each with its
// own line ending; a UTF-8 byte-order mark is recognised and kept. A write
// lands atomically (private temporary file, then rename; see
// storage::AtomicFile) and the file is kept at mode 0600, because it holds
// key material. A symbolic link at the path is followed: the file it names
// is updated. Anything but a regular file at the path (a folder, a FIFO, a
// device) is never read and never written.
class PrivateProfile {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    // Settings files larger than this are refused unread.
    static constexpr std::size_t kMaxBytes = 1024 * 1024;

    explicit PrivateProfile(std::string path);

    // The settings file of the library: $SICARD_INI when set, otherwise
    // ${XDG_CONFIG_HOME:-$HOME/.config}/SiCard.ini.
    static std::string SettingsPath();

    const std::string& Path() const { return path_; }
    // True when the path names a regular file (after following links).
    bool Exists() const;
    // Creates the file empty (mode 0600) unless it exists; true when it exists afterwards.
    bool CreateEmpty() const;

    // The value of section/key, cut to bufferSize - 1 characters as a
    // caller's buffer of that size would hold it; the default when absent
    // or when the file cannot be read.
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& fallback, std::size_t bufferSize) const;
    // The value read as a decimal integer (optional sign, leading digits; no
    // digits give 0, a value beyond the int range saturates); the default
    // when the key is absent.
    int GetInt(const std::string& section, const std::string& key, int fallback) const;
    // The file as it is now, read once: GetString and GetInt of the copy
    // answer from that one reading, so that keys a writer stores together
    // (WriteStrings) are read from the same write even when the file is
    // replaced between two reads. Exists, CreateEmpty and the writes still
    // act on the file itself.
    PrivateProfile Snapshot() const;

    // Replaces the key in place or adds it (and its section) at the end.
    bool WriteString(const std::string& section, const std::string& key,
                     const std::string& value) const;
    // Writes several keys of one section in one replacement of the file:
    // a reader, or a process killed meanwhile, sees all of them or none.
    // False, with the file untouched, when it cannot be read or written, or
    // when a key or value holds a line break (it would become a line of
    // its own).
    bool WriteStrings(const std::string& section, const Entries& entries) const;

private:
    struct Line {
        std::string text;
        std::string ending;  // "\n", "\r\n", or empty on a last line without one
    };
    struct Content {
        bool byteOrderMark = false;
        std::vector<Line> lines;
        std::string newline = "\n";  // for lines the library adds
    };

    // The file's lines (none when it does not exist); nullopt when
    // something is at the path that cannot be read as a settings file.
    std::optional<Content> Load() const;
    bool Store(const Content& content) const;
    std::optional<std::string> Find(const std::string& section, const std::string& key) const;
    static void Put(Content& content, const std::string& section, const std::string& key,
                    const std::string& value);

    // What a snapshot read; defined by each platform.
    struct Frozen;

    std::string path_;
    std::shared_ptr<const Frozen> frozen_;  // null: every read reads the file
};

}  // namespace platform
