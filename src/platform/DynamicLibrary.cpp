/*
 * Builds the Linux file name from the Windows one and tries it in each search folder in order,
 * then by bare name through the system's search. It stops at the first dlopen that succeeds. When
 * none succeeds, the constructor reports one text through LoadFailures naming the file, the
 * folders and any loader errors. Symbol gives null for a library that did not load.
 */
#include "DynamicLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "LoadFailures.h"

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

// The folders searched before the system's search, in order.
std::vector<std::string> SearchFolders()
{
    std::vector<std::string> folders;
    if (const char* searchPath = std::getenv("SICARD_DRIVER_PATH")) {
        std::stringstream list(searchPath);
        for (std::string folder; std::getline(list, folder, ':');)
            if (!folder.empty())
                folders.push_back(folder);
    }
    if (std::string own = OwnFolder(); !own.empty())
        folders.push_back(own);
    return folders;
}

// Opens the file; when it fails, `reasons` gains dlerror's words for a file
// that is there but does not load (a missing file needs no words).
void* TryOpen(const std::string& path, bool byName, std::string& reasons)
{
    // RTLD_NOW resolves every symbol at load, so a missing companion library fails here rather
    // than on a later call. RTLD_LOCAL keeps this library's symbols from satisfying other
    // libraries' lookups.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr)
        return handle;
    const char* error = dlerror();
    // A folder attempt whose file is absent adds no text. The by-name attempt always adds its
    // error, since it has no single path to check.
    if (error != nullptr && (byName || access(path.c_str(), F_OK) == 0))
        reasons += std::string("; ") + error;
    return nullptr;
}

// Names the file and the folders searched, in the trace and for the next
// message shown on a terminal.
void ReportFailure(const std::string& file, const std::vector<std::string>& folders,
                   const std::string& reasons)
{
    // Example: "libwdcrwv.so not loaded: searched /opt/a, /opt/b, then the system's library path"
    // followed by each loader error.
    std::string text = file + " not loaded: searched ";
    for (const std::string& folder : folders)
        text += folder + ", ";
    text += "then the system's library path" + reasons;
    LoadFailures::Report(text);
}

}  // namespace

std::string DynamicLibrary::LinuxFileName(const char* windowsName)
{
    std::string name = windowsName ? windowsName : "";
    // Lower-casing comes first, so ".DLL" is dropped too. "Foo" has no suffix to drop and becomes
    // "libfoo.so".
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
    // A null or empty name leaves the library unloaded and reports nothing.
    if (windowsName == nullptr || *windowsName == '\0')
        return;
    const std::string file = LinuxFileName(windowsName);
    const std::vector<std::string> folders = SearchFolders();
    std::string reasons;
    for (const std::string& folder : folders) {
        handle_ = TryOpen(folder + "/" + file, false, reasons);
        if (handle_ != nullptr)
            return;
    }
    // A name without a slash makes dlopen use the system's own library search.
    handle_ = TryOpen(file, true, reasons);
    if (handle_ == nullptr)
        ReportFailure(file, folders, reasons);
}

std::vector<std::string> DynamicLibrary::TakeLoadFailures() { return LoadFailures::Take(); }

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
