// Writing a card image: a temporary file beside it, flushed, then renamed
// over the old image.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CardImageJson.h"
#include "ImageStore.h"

namespace sim {

namespace {

std::string SystemError(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

// Loops because write may take fewer bytes than asked; an interrupted call is retried, and any
// other failure returns false with errno set.
bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

}  // namespace

void ImageStore::Save(const std::string& path, const CardImage& image)
{
    const std::string text = CardImageJson::ToJson(image).dump(2) + "\n";
    // The process id in the name keeps two processes saving the same image from sharing one
    // temporary file.
    const std::string temporary = path + ".tmp." + std::to_string(::getpid());
    // Card images hold keys: readable by their owner only.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw ImageError(SystemError("cannot create", temporary));
    }
    // fsync puts the bytes on disk before the rename makes the image's name point at them.
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    // Kept because close may change errno, so the message reports the write or fsync failure.
    const int savedErrno = errno;
    ::close(fd);
    if (!written) {
        errno = savedErrno;
        // The message is built before unlink, which may change errno.
        const std::string message = SystemError("cannot write", temporary);
        ::unlink(temporary.c_str());
        throw ImageError(message);
    }
    // rename replaces the old image in one step; on failure the temporary is removed and the old
    // file stays.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string message = SystemError("cannot replace", path);
        ::unlink(temporary.c_str());
        throw ImageError(message);
    }
}

}  // namespace sim
