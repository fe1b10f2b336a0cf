// Windows: the makers' libraries are loaded by their Windows names as they
// stand ("WDCRWV.dll"), from the folder of TolvarICCard.dll first, then by
// the system's own search.
#include "DynamicLibrary.h"

#include <windows.h>

#include <string>

#include "OwnModuleWin32.h"

namespace platform {
namespace {

std::wstring Widened(const char* text)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

}  // namespace

DynamicLibrary::DynamicLibrary(const char* windowsName)
{
    if (windowsName == nullptr || *windowsName == '\0')
        return;
    // No message box of the system's own for a library that is missing: the
    // caller reports it in the library's words.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const std::wstring folder = OwnFolder();
    if (!folder.empty()) {
        // The altered search path lets a maker's library find its own
        // companions in the same folder.
        const std::wstring path = folder + Widened(windowsName);
        handle_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    if (handle_ == nullptr)
        handle_ = LoadLibraryA(windowsName);
    SetErrorMode(previousMode);
}

DynamicLibrary::~DynamicLibrary()
{
    if (handle_ != nullptr)
        FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const
{
    if (handle_ == nullptr || name == nullptr)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace platform
