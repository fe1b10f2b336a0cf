/*
 * Sets up what every fuzz harness in the process shares. Folder makes one private temporary folder
 * on its first call and registers its removal at exit; later calls return the same path.
 * PointAtMakerLibraries sets SICARD_DRIVER_PATH, and PinMakerLibraries also loads each listed
 * library so that it stays mapped. WriteFile replaces a file's content whole and aborts on any
 * failure.
 */
#include "FuzzEnvironment.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// PinMakerLibraries opens each of these names under SICARD_LIB_DIR; if any one fails to load, the
// run aborts.
const char* const kMakers[] = {"libwdcrwv.so", "libmwic_32.so", "libcr32.so",
                               "libhnic32.so", "libgenecos.so", "libqtzcos.so",
                               "libciccard.so", "libcret_cos.so", "libtedll.so"};

std::string MakeFolder()
{
    // Memory-backed /dev/shm is preferred when it is a directory; otherwise TMPDIR is used when it
    // is set and non-empty, and /tmp is the last choice.
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : nullptr;
    if (base == nullptr) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    }
    std::string pattern = std::string(base) + "/sicard-fuzz-XXXXXX";
    // mkdtemp rewrites the six X characters in place and creates the folder with owner-only
    // permissions.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("sicard fuzz: cannot make a temporary folder");
        std::abort();
    }
    return pattern;
}

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(FuzzEnvironment::Folder(), ignored);
}

}  // namespace

const std::string& FuzzEnvironment::Folder()
{
    static const std::string folder = MakeFolder();
    // The handler is registered after the folder's construction has finished, so it runs before
    // that static string is destroyed, and its own call to Folder still finds it.
    static const bool cleanup = std::atexit(RemoveFolder) == 0;
    (void)cleanup;
    return folder;
}

void FuzzEnvironment::PointAtMakerLibraries()
{
    setenv("SICARD_DRIVER_PATH", SICARD_LIB_DIR, 1);
}

void FuzzEnvironment::PinMakerLibraries()
{
    PointAtMakerLibraries();
    for (const char* name : kMakers) {
        const std::string path = std::string(SICARD_LIB_DIR) + "/" + name;
        if (dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE) == nullptr) {
            std::fprintf(stderr, "sicard fuzz: cannot load %s: %s\n", path.c_str(), dlerror());
            std::abort();
        }
    }
}

void FuzzEnvironment::WriteFile(const std::string& path, const std::string& text)
{
    // Truncation drops what an earlier run left. A failed open makes the write and flush fail too,
    // so the single check covers both.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out.flush()) {
        std::perror(("sicard fuzz: cannot write " + path).c_str());
        std::abort();
    }
}
