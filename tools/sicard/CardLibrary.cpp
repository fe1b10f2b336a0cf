#include "CardLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

CardLibrary::CardLibrary(const std::string& path)
{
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

std::string CardLibrary::DefaultPath(const char*)
{
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        const auto candidate = std::filesystem::path(std::string(self, static_cast<std::size_t>(n)))
                                   .parent_path()
                                   .parent_path() / "lib" / "libTolvarICCard.so";
        if (std::filesystem::exists(candidate))
            return candidate.string();
    }
    return "libTolvarICCard.so";
}
