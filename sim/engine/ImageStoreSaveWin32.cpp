// Windows: writing a card image to a temporary file beside it, flushed to
// disk, then moved over the old image in one step (MoveFileExW), so a reader
// (or a crash) sees the old image or the new one, never half of one.
#include <windows.h>

#include <string>

#include "CardImageJson.h"
#include "ImageStore.h"

namespace sim {

namespace {

std::wstring Wide(const std::string& path)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
    wide.resize(wide.size() - 1);
    return wide;
}

std::string SystemError(const std::string& what, const std::string& path)
{
    return what + " " + path + ": Windows error " + std::to_string(GetLastError());
}

}  // namespace

void ImageStore::Save(const std::string& path, const CardImage& image)
{
    const std::string text = CardImageJson::ToJson(image).dump(2) + "\n";
    const std::string temporary = path + ".tmp." + std::to_string(GetCurrentProcessId());
    const std::wstring wideTemporary = Wide(temporary);
    const HANDLE file = CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw ImageError(SystemError("cannot create", temporary));
    DWORD written = 0;
    bool done = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                written == text.size() && FlushFileBuffers(file);
    const std::string writeError = done ? std::string() : SystemError("cannot write", temporary);
    done = CloseHandle(file) && done;
    if (!done) {
        DeleteFileW(wideTemporary.c_str());
        throw ImageError(writeError.empty() ? SystemError("cannot write", temporary) : writeError);
    }
    if (!MoveFileExW(wideTemporary.c_str(), Wide(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const std::string message = SystemError("cannot replace", path);
        DeleteFileW(wideTemporary.c_str());
        throw ImageError(message);
    }
}

}  // namespace sim
