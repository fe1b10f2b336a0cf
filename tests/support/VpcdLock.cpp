/*
 * The lock is an exclusive flock on a fixed file, tried without blocking every 100 ms for up to
 * 3000 attempts; the open descriptor holds it until the destructor closes it, and fd_ stays -1
 * when none was had.
 */
#include "VpcdLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

constexpr const char* kLockPath = "/tmp/sicard-vpcd.lock";
constexpr int kAttempts = 3000;  // 100 ms apart: five minutes
constexpr auto kPause = std::chrono::milliseconds(100);

}  // namespace

VpcdLock::VpcdLock()
{
    const int fd = ::open(kLockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        return;
    }
    for (int i = 0; i < kAttempts; ++i) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        std::this_thread::sleep_for(kPause);
    }
    ::close(fd);
}

VpcdLock::~VpcdLock()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}
