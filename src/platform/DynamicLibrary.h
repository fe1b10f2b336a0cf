#pragma once

#include <string>
#include <vector>

namespace platform {

// A shared library loaded at run time by the name the Windows build used
// ("WDCRWV.dll", "genecos.dll"): the name is lower-cased, ".dll" dropped and
// "lib" ... ".so" added (on Windows the name is used as it stands). The
// folders of SICARD_DRIVER_PATH (colon-separated; on Windows separated by
// semicolons, as in PATH) are searched first, then the folder holding the
// card library itself, then the system's own search. A library or symbol that cannot be found gives a
// null handle or address; nothing throws.
//
// A library that cannot be loaded is reported, naming the file and the
// folders searched, in the command trace at once and to whoever shows the
// next operator message on a terminal (TakeLoadFailures): the operator's
// message says only that the operation failed.
class DynamicLibrary {
public:
    explicit DynamicLibrary(const char* windowsName);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    bool IsLoaded() const { return handle_ != nullptr; }
    void* Symbol(const char* name) const;

    // Typed lookup: the address of the function `name`, or null.
    template <typename Fn>
    Fn Function(const char* name) const { return reinterpret_cast<Fn>(Symbol(name)); }

    // "WDCRWV.dll" -> "libwdcrwv.so".
    static std::string LinuxFileName(const char* windowsName);

    // The load failures not yet shown, oldest first, each once, and forgets them.
    static std::vector<std::string> TakeLoadFailures();

private:
    void* handle_ = nullptr;
};

}  // namespace platform
