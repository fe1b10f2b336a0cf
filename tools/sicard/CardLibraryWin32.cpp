// Windows: TolvarICCard.dll loaded with LoadLibrary, as a host loads it.
#include "CardLibrary.h"

#include <windows.h>

CardLibrary::CardLibrary(const std::string& path)
{
    handle_ = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
    // Only the numeric Windows error code is available here, so it is embedded in the message.
    if (handle_ == nullptr)
        error_ = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
}

CardLibrary::~CardLibrary()
{
    if (handle_ != nullptr)
        FreeLibrary(static_cast<HMODULE>(handle_));
}

// A name the library does not export gives null, which CanCall reports before any call.
void* CardLibrary::Symbol(const char* name) const
{
    return handle_ != nullptr
               ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name))
               : nullptr;
}

// Beside this program, as the Windows folder holds them; else by name.
std::string CardLibrary::DefaultPath()
{
    char self[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    // A length equal to MAX_PATH means the path was cut short, so the folder lookup is skipped.
    if (length > 0 && length < MAX_PATH) {
        std::string path(self, length);
        const auto slash = path.find_last_of("\\/");
        // When the path has no separator, npos + 1 wraps to 0 and the candidate is the bare
        // library name.
        const std::string candidate = path.substr(0, slash + 1) + "TolvarICCard.dll";
        if (GetFileAttributesA(candidate.c_str()) != INVALID_FILE_ATTRIBUTES)
            return candidate;
    }
    return "TolvarICCard.dll";
}
