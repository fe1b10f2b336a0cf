/*
 * Takes an exclusive, non-blocking flock on the folder's .lock file and keeps its descriptor for
 * the lifetime of the FolderLock. The destructor closes that descriptor, which gives the lock up.
 */
#include "FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "TransportConfig.h"

namespace transport {

std::unique_ptr<FolderLock> FolderLock::Take(const std::string& folder, const std::string& port)
{
    const std::string lockPath = folder + "/.lock";
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        Warn("cannot open the lock file " + lockPath + ": " + std::strerror(errno));
        return nullptr;
    }
    // LOCK_NB makes a lock that is already held fail at once with EWOULDBLOCK instead of waiting.
    // That case is reported as a busy port, and any other error as a lock failure.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        ::close(fd);
        if (cause == EWOULDBLOCK) {
            Warn(port + " is in use by another program (" + folder + ")");
        } else {
            Warn("cannot lock " + lockPath + ": " + std::strerror(cause));
        }
        return nullptr;
    }
    return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

FolderLock::~FolderLock()
{
    ::close(static_cast<int>(handle_));  // closing the descriptor releases the lock
}

}  // namespace transport
