#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace storage {

// Which file a path names, as the file system tells files apart (device and
// inode number on Linux, volume serial number and file index on Windows),
// its size and its modification time, all from one call. A file replaced by another one under the same name (a new
// image moved over it) has another identity, even at the same size and
// modification time.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    std::int64_t size = -1;
    // In the platform's own units (nanoseconds on Linux, 100 nanoseconds on
    // Windows), for comparing only.
    std::int64_t modified = 0;

    // The identity of the file the path names now; nullopt when there is
    // none or it cannot be read.
    static std::optional<FileIdentity> Of(const std::string& path);

    // The same file, whatever its size now.
    bool SameFile(const FileIdentity& other) const
    {
        return volume == other.volume && index == other.index;
    }
    bool operator==(const FileIdentity& other) const = default;
};

}  // namespace storage
