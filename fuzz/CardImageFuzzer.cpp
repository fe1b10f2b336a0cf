// The card-image loader: a JSON file read as the sim transport and
// sicard-vicc read it, then the card it makes.
//
// A file that is not a card image must be refused with ImageError, the only
// failure the loader's callers expect; anything else thrown ends the run as a
// crash. An image that loads must also survive a save: written back to JSON
// and read again it gives the same document.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Card.h"
#include "CardImageJson.h"
#include "ImageStore.h"

namespace {

// The input as a file, without touching the disk: a memory file, named by
// its /proc path.
class MemoryFile {
public:
    MemoryFile() : fd_(memfd_create("sicard-image", MFD_CLOEXEC))
    {
        if (fd_ < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }

    const std::string& Hold(const std::uint8_t* data, std::size_t size)
    {
        if (ftruncate(fd_, 0) != 0 || pwrite(fd_, data, size, 0) != static_cast<ssize_t>(size)) {
            std::perror("memory file");
            std::abort();
        }
        return path_;
    }

private:
    int fd_;
    std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MemoryFile file;
    sim::CardImage image;
    try {
        image = sim::ImageStore::Load(file.Hold(data, size));
    } catch (const sim::ImageError&) {
        return 0;
    }

    const auto saved = sim::CardImageJson::ToJson(image);
    std::string again;
    try {
        again = sim::CardImageJson::ToJson(sim::CardImageJson::FromJson(saved)).dump();
    } catch (const sim::ImageError& e) {
        std::fprintf(stderr, "a loaded image cannot be read back once saved: %s\n", e.what());
        std::abort();
    }
    if (again != saved.dump()) {
        std::fprintf(stderr, "a loaded image changes when saved and read back\n");
        std::abort();
    }

    sim::Card card(std::move(image));
    card.PowerOn();
    return 0;
}
