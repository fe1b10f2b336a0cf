#include "TraceOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// Opens the file for appending, or gives -1. O_NONBLOCK keeps a pipe
// without a reader from blocking the open; such files are refused anyway.
int OpenForAppend(const char* path)
{
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                        kOwnerOnly);
    if (fd < 0)
        return -1;
    struct stat status {};
    if (fstat(fd, &status) != 0 || !(S_ISREG(status.st_mode) || S_ISCHR(status.st_mode))) {
        close(fd);
        return -1;
    }
    if (S_ISREG(status.st_mode) && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        fchmod(fd, status.st_mode & S_IRWXU);
    return fd;
}

}  // namespace

void TraceOutput::Append(const char* path, const std::string& text)
{
    const bool toStandardError = path[0] == '-' && path[1] == '\0';
    const int fd = toStandardError ? STDERR_FILENO : OpenForAppend(path);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = write(fd, text.data(), text.size());
    if (!toStandardError)
        close(fd);
}
