// Windows: the makers' libraries are loaded by their Windows names as they
// stand ("WDCRWV.dll"), from the folders of SICARD_DRIVER_PATH (separated by
// semicolons, as in PATH), then from the folder of TolvarICCard.dll, then by
// the system's own search. A library that loads from none of them is
// reported with the folders searched and, for a file that is there but does
// not load (wrong architecture, a companion missing), the Windows error.
#include "DynamicLibrary.h"

#include <windows.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "LoadFailures.h"
#include "OwnModuleWin32.h"
#include "text/AnsiText.h"

namespace platform {
namespace {

std::string Narrowed(const std::wstring& text)
{
    const int length =
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow.data(), length, nullptr, nullptr);
    narrow.resize(static_cast<std::size_t>(length - 1));
    return narrow;
}

// "; Windows error 193" for a load that failed on something else than a
// missing file (a missing file needs no words).
std::string Reason(DWORD error)
{
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return {};
    return "; Windows error " + std::to_string(error);
}

// The folders searched before the system's search, in order, each with a
// trailing backslash.
std::vector<std::wstring> SearchFolders()
{
    std::vector<std::wstring> folders;
    if (const char* searchPath = std::getenv("SICARD_DRIVER_PATH")) {
        std::stringstream list(searchPath);
        for (std::string folder; std::getline(list, folder, ';');) {
            if (folder.empty())
                continue;
            if (folder.back() != '\\' && folder.back() != '/')
                folder += '\\';
            folders.push_back(AnsiText::Wide(folder.c_str()));
        }
    }
    if (std::wstring own = OwnFolder(); !own.empty())
        folders.push_back(own);
    return folders;
}

// Loads the file from the folder; when it is there but does not load,
// `reasons` gains the Windows error. The altered search path lets a maker's
// library find its own companions in the same folder.
HMODULE TryFolder(const std::wstring& folder, const char* windowsName, std::string& reasons)
{
    const std::wstring path = folder + AnsiText::Wide(windowsName);
    const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const DWORD error = GetLastError();
    if (module == nullptr && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        reasons += Reason(error);
    return module;
}

}  // namespace

std::vector<std::string> DynamicLibrary::TakeLoadFailures() { return LoadFailures::Take(); }

DynamicLibrary::DynamicLibrary(const char* windowsName)
{
    if (windowsName == nullptr || *windowsName == '\0')
        return;
    // No message box of the system's own for a library that is missing: the
    // caller reports it in the library's words.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const std::vector<std::wstring> folders = SearchFolders();
    std::string reasons;
    for (const std::wstring& folder : folders) {
        handle_ = TryFolder(folder, windowsName, reasons);
        if (handle_ != nullptr)
            break;
    }
    if (handle_ == nullptr) {
        handle_ = LoadLibraryA(windowsName);
        if (handle_ == nullptr)
            reasons += Reason(GetLastError());
    }
    SetErrorMode(previousMode);
    if (handle_ == nullptr) {
        std::string text = std::string(windowsName) + " not loaded: searched ";
        for (const std::wstring& folder : folders)
            text += Narrowed(folder) + ", ";
        LoadFailures::Report(text + "then the system's search path" + reasons);
    }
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
