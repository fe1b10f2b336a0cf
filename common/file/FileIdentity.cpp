/*
 * Reads a path's identity on Linux with one stat call, which follows symbolic links, so a link
 * yields the identity of the file it names.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

namespace storage {

std::optional<FileIdentity> FileIdentity::Of(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino),
                        static_cast<std::int64_t>(info.st_size),
                        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                            info.st_mtim.tv_nsec};
}

}  // namespace storage
