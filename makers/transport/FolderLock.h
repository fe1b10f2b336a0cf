#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace transport {

// The exclusive lock a simulated port holds on its folder while it is open
// (on the folder's .lock file), so a second opener, in this process or
// another, fails as it would on a busy serial port. Released when destroyed.
class FolderLock {
public:
    // Takes the lock; null (after a diagnostic naming the port) when the
    // lock file cannot be opened or the port is in use.
    static std::unique_ptr<FolderLock> Take(const std::string& folder, const std::string& port);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_;  // the platform's descriptor or handle of the lock file
};

}  // namespace transport
