#include "TraceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// 2026-12-12T23:40:01.123Z
std::string UtcTime()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64] = {};
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis));
    return text;
}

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

TraceFile TraceFile::Commands() { return TraceFile("SICARD_TRACE", true); }

TraceFile TraceFile::Wire() { return TraceFile("SICARD_READER_TRACE", false); }

bool TraceFile::IsOn() const
{
    const char* path = std::getenv(variable_);
    return path != nullptr && *path != '\0';
}

void TraceFile::Append(const std::string& line) const
{
    const char* path = std::getenv(variable_);
    if (path == nullptr || *path == '\0')
        return;
    const std::string text = (stamped_ ? UtcTime() + " " : std::string()) + line + "\n";
    const bool toStandardError = path[0] == '-' && path[1] == '\0';
    const int fd = toStandardError ? STDERR_FILENO : OpenForAppend(path);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = write(fd, text.data(), text.size());
    if (!toStandardError)
        close(fd);
}
