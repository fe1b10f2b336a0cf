// Windows: the C library's stat has no inode number there (it is always 0),
// so the identity comes from the file itself: GetFileInformationByHandle's
// volume serial number and file index. The file is opened for its
// attributes only and shared for everything, so a writer moving a new
// image over it is never kept waiting. Paths are in the system's ANSI code
// page, as the rest of the Windows build takes them.
#include "FileIdentity.h"

#include <windows.h>

namespace storage {

std::optional<FileIdentity> FileIdentity::Of(const std::string& path)
{
    const HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!read)
        return std::nullopt;
    const auto wide = [](DWORD high, DWORD low) {
        return (static_cast<std::uint64_t>(high) << 32) | low;
    };
    return FileIdentity{info.dwVolumeSerialNumber, wide(info.nFileIndexHigh, info.nFileIndexLow),
                        static_cast<std::int64_t>(wide(info.nFileSizeHigh, info.nFileSizeLow)),
                        static_cast<std::int64_t>(wide(info.ftLastWriteTime.dwHighDateTime,
                                                       info.ftLastWriteTime.dwLowDateTime))};
}

}  // namespace storage
