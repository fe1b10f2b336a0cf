#pragma once

#include <windows.h>

#include <string>

namespace platform {

// The module holding the library's code (TolvarICCard.dll): its dialog
// templates and string table, and the folder the makers' libraries are
// looked for first.
HMODULE OwnModule();
// Its folder with a trailing backslash; empty when it cannot be found.
std::wstring OwnFolder();

}  // namespace platform
