#include "DynamicLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace platform {
namespace {

std::string OwnFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void* OpenIn(const std::string& folder, const std::string& file)
{
    if (folder.empty())
        return nullptr;
    const std::string path = folder + "/" + file;
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

std::string DynamicLibrary::LinuxFileName(const char* windowsName)
{
    std::string name = windowsName ? windowsName : "";
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string suffix = ".dll";
    if (name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    return "lib" + name + ".so";
}

DynamicLibrary::DynamicLibrary(const char* windowsName)
{
    if (windowsName == nullptr || *windowsName == '\0')
        return;
    const std::string file = LinuxFileName(windowsName);

    if (const char* searchPath = std::getenv("SICARD_DRIVER_PATH")) {
        std::stringstream folders(searchPath);
        std::string folder;
        while (handle_ == nullptr && std::getline(folders, folder, ':'))
            handle_ = OpenIn(folder, file);
    }
    if (handle_ == nullptr)
        handle_ = OpenIn(OwnFolder(), file);
    if (handle_ == nullptr)
        handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

DynamicLibrary::~DynamicLibrary()
{
    if (handle_ != nullptr)
        dlclose(handle_);
    handle_ = nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const
{
    if (handle_ == nullptr || name == nullptr)
        return nullptr;
    return dlsym(handle_, name);
}

}  // namespace platform
