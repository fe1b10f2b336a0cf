// Windows: the lock file is opened without sharing and locked whole with
// LockFileEx, so any other opener fails at once.
#include "FolderLock.h"

#include <windows.h>

#include "TransportConfig.h"

namespace transport {

std::unique_ptr<FolderLock> FolderLock::Take(const std::string& folder, const std::string& port)
{
    const std::string lockPath = folder + "\\.lock";
    // Share mode 0 makes any second open of the file fail with a sharing violation while this
    // handle lives. OPEN_ALWAYS creates the file on first use.
    const HANDLE file = CreateFileA(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD cause = GetLastError();
        // Both violations mean another opener holds the file, so they read as a busy port. Other
        // errors are reported with their number.
        if (cause == ERROR_SHARING_VIOLATION || cause == ERROR_LOCK_VIOLATION)
            Warn(port + " is in use by another program (" + folder + ")");
        else
            Warn("cannot open the lock file " + lockPath + ": Windows error " +
                 std::to_string(cause));
        return nullptr;
    }
    OVERLAPPED whole{};
    // MAXDWORD as both low and high length locks the whole file. LOCKFILE_FAIL_IMMEDIATELY returns
    // failure at once rather than waiting for the holder.
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &whole)) {
        CloseHandle(file);
        Warn(port + " is in use by another program (" + folder + ")");
        return nullptr;
    }
    // The HANDLE is kept as an integer in handle_, and the destructor casts it back.
    return std::unique_ptr<FolderLock>(new FolderLock(reinterpret_cast<std::intptr_t>(file)));
}

FolderLock::~FolderLock()
{
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    OVERLAPPED whole{};
    // The same whole range is unlocked before the handle is closed.
    UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
    CloseHandle(file);
}

}  // namespace transport
