/*
 * Reads a file with type and size checks, and replaces a file's contents so that the target name
 * refers to either the old or the new file and never to a half-written one. Replace follows
 * symbolic links to the real target and writes a uniquely named, locked temporary beside it. It
 * syncs the temporary, renames it over the target and then syncs the folder. The writer keeps its
 * flock on the temporary until after the rename, and RemoveStaleTemporaries relies on that: any
 * temporary it can lock is taken as abandoned and unlinked. Reached lets parts::StepAllowed stop a
 * replace at named steps.
 */
#include "AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "AtomicFileParts.h"

namespace storage {

namespace {

using parts::kCreateAttempts;
using parts::kRandomLetters;
using parts::kTemporaryMark;

// As many links as the kernel follows in one path lookup.
constexpr int kMaxLinkHops = 40;

// A refused step looks like an I/O failure (EIO) to the caller, which then cleans up as it would
// for any other error.
bool Reached(AtomicFile::Step step)
{
    if (parts::StepAllowed(step))
        return true;
    errno = EIO;
    return false;
}

// Everything before the last slash: "a/b" gives "a", "/b" gives "/", and a bare name gives ".".
std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Avoids a double slash at the root: "/" and "x" give "/x".
std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// "<name>.tmp." followed by letters and digits.
bool IsTemporaryOf(const std::string& candidate, const std::string& name)
{
    const std::string prefix = name + kTemporaryMark;
    return candidate.compare(0, prefix.size(), prefix) == 0 &&
           parts::IsTemporarySuffix(candidate.substr(prefix.size()));
}

// Fills exactly kRandomLetters bytes, retrying short reads and interrupts; an error or a
// zero-length return gives false.
bool RandomLetters(std::string& out)
{
    unsigned char random[kRandomLetters];
    std::size_t got = 0;
    while (got < sizeof random) {
        const ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += std::size_t(n);
    }
    out = parts::LettersOf(random);
    return true;
}

// A new temporary beside the target, locked by this writer; -1 on failure.
int CreateTemporary(const std::string& target, std::string& temporary)
{
    const std::string base = Join(FolderOf(target), NameOf(target)) + kTemporaryMark;
    std::string letters;
    // O_EXCL makes a name clash fail with EEXIST, so the next attempt draws new letters; after
    // kCreateAttempts clashes the call reports EEXIST.
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        if (!RandomLetters(letters))
            return -1;
        temporary = base + letters;
        const int fd = ::open(temporary.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // A cleaner may have taken the file for stale between its creation
        // and the lock: it is unlinked then, and a new name is needed.
        struct stat info {};
        // An st_nlink of 0 means the file was unlinked after it was opened, so this descriptor has
        // no name left to rename.
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// Makes the rename itself durable. A failure here cannot undo the rename,
// so it is not reported.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

AtomicFile::ReadResult AtomicFile::Read(const std::string& path, std::size_t maxBytes)
{
    ReadResult result;
    struct stat info {};
    // Looked at before opening: opening a device can have effects of its own.
    if (::stat(path.c_str(), &info) != 0) {
        result.error = errno;
        // ENOTDIR counts as missing because a path through something that is not a folder names no
        // file.
        result.status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.status = ReadStatus::NotRegular;
        return result;
    }
    // Non-blocking, and checked again once open: the path may have been
    // replaced by a FIFO in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.error = errno;
        result.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        return result;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        result.status = ReadStatus::NotRegular;
        return result;
    }
    // A file already larger than maxBytes is refused before any byte is read.
    if (std::size_t(info.st_size) > maxBytes) {
        ::close(fd);
        result.status = ReadStatus::TooLarge;
        return result;
    }
    const auto readChunk = [fd](char* into, std::size_t capacity, int& error) -> long {
        for (;;) {
            const ssize_t n = ::read(fd, into, capacity);
            if (n >= 0)
                return static_cast<long>(n);
            if (errno != EINTR) {
                error = errno;
                return -1;
            }
        }
    };
    parts::ReadAtMost(result, maxBytes, readChunk);
    ::close(fd);
    return result;
}

bool AtomicFile::Replace(const std::string& path, const std::string& text)
{
    const std::string target = ResolveLinks(path);
    struct stat info {};
    // A missing target is accepted because the rename creates it; an existing target that is not a
    // regular file is refused, with EISDIR for a folder and EINVAL otherwise.
    if (::lstat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    std::string temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0)
        return false;
    // Each step runs only if the one before it succeeded. fchmod sets 0600 whatever the umask did
    // at creation, and the fsync before the rename keeps the name from reaching unwritten data
    // after a crash.
    const bool done = Reached(Step::Created) && ::fchmod(fd, 0600) == 0 && WriteAll(fd, text) &&
                      Reached(Step::Written) && ::fsync(fd) == 0 && Reached(Step::Synced) &&
                      ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!done) {
        // errno is saved first because unlink and close may overwrite it.
        const int error = errno;
        ::unlink(temporary.c_str());
        ::close(fd);
        errno = error;
        return false;
    }
    Reached(Step::Renamed);  // the file is replaced: only a stop matters here
    SyncFolder(FolderOf(target));
    ::close(fd);  // releases the lock only now that the name is gone
    return true;
}

void AtomicFile::RemoveStaleTemporaries(const std::string& path)
{
    const std::string target = ResolveLinks(path);
    const std::string folder = FolderOf(target);
    const std::string name = NameOf(target);
    std::vector<std::string> found;
    // An unreadable folder leaves nothing to clean. Names are collected first and handled only
    // after closedir.
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (IsTemporaryOf(entry->d_name, name))
                found.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    for (const std::string& candidate : found) {
        const std::string full = Join(folder, candidate);
        // O_NOFOLLOW skips symbolic links, and O_NONBLOCK keeps a FIFO from blocking the open.
        const int fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        // A writer holds its lock until its rename: a file nobody locks is stale.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(full.c_str());
        ::close(fd);
    }
}

std::string AtomicFile::ResolveLinks(const std::string& path)
{
    std::string current = path;
    // Relative link contents are joined to the folder of the link itself. After kMaxLinkHops hops,
    // the last path reached is returned.
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        // When lstat reports no size, 255 bytes are tried. The extra byte shows truncation: a
        // result that fills the buffer, like a failed readlink, stops the walk at the current
        // path.
        std::string link(std::size_t(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
        if (length <= 0 || std::size_t(length) >= link.size())
            return current;
        link.resize(std::size_t(length));
        current = link.front() == '/' ? link : Join(FolderOf(current), link);
    }
    return current;
}

}  // namespace storage
