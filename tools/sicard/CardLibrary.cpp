/*
 * Loads the card library with dlopen, looks up its exports by name, and picks a default path
 * relative to the running program.
 */
#include "CardLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

CardLibrary::CardLibrary(const std::string& path)
{
    // RTLD_NOW resolves every symbol at load time, so unresolved dependencies fail here with
    // dlerror's text rather than at a later call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr)
        error_ = dlerror();
}

CardLibrary::~CardLibrary()
{
    if (handle_ != nullptr)
        dlclose(handle_);
}

void* CardLibrary::Symbol(const char* name) const
{
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

std::string CardLibrary::DefaultPath()
{
    char self[PATH_MAX] = {};
    // readlink does not add a terminator, so the string is built from the returned length n. A
    // failure (-1) skips straight to the bare name.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        const auto folder =
            std::filesystem::path(std::string(self, static_cast<std::size_t>(n))).parent_path();
        // Normalizing the first existing candidate collapses segments such as "bin/../lib".
        const std::filesystem::path candidates[] = {
            folder.parent_path() / "lib" / "libTolvarICCard.so",
            folder / SICARD_BIN_TO_LIB / SICARD_LIBRARY_SONAME,
        };
        for (const auto& candidate : candidates)
            if (std::filesystem::exists(candidate))
                return candidate.lexically_normal().string();
    }
    return SICARD_LIBRARY_SONAME;
}
