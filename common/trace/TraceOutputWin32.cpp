// Windows: the trace file is opened for appending (FILE_APPEND_DATA, so
// each line goes to the end in one write even with other writers), created
// when missing, and never through a link: a reparse point at the path is
// opened itself and refused. Only disk files and character devices are
// written, as on Linux. Windows has no permission bits to tighten; the file
// takes the folder's access rules.
#include "TraceOutput.h"

#include <windows.h>

#include "text/AnsiText.h"

namespace {

// Opens the file for appending, or gives INVALID_HANDLE_VALUE.
HANDLE OpenForAppend(const char* path)
{
    const std::wstring wide = AnsiText::Wide(path);
    if (wide.empty())
        return INVALID_HANDLE_VALUE;
    const HANDLE file = CreateFileW(wide.c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return file;
    const DWORD type = GetFileType(file);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool isLink = type == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!(type == FILE_TYPE_DISK || type == FILE_TYPE_CHAR) || isLink) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

}  // namespace

void TraceOutput::Append(const char* path, const std::string& text)
{
    const bool toStandardError = path[0] == '-' && path[1] == '\0';
    const HANDLE file = toStandardError ? GetStdHandle(STD_ERROR_HANDLE) : OpenForAppend(path);
    if (file == INVALID_HANDLE_VALUE || file == nullptr)
        return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    if (!toStandardError)
        CloseHandle(file);
}
