// Windows: the temporary is created CREATE_NEW beside the target with a
// random name, written, flushed (FlushFileBuffers) and moved over the target
// with MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) while
// the writer still holds it open. The writer's handle shares nothing but
// deletion (which the move needs), so a cleaner that opens a temporary
// exclusively succeeds only on one that no living writer holds. Paths are
// in the system's ANSI code page, as the rest of the Windows build takes
// them; errno is set from the Windows error so callers report it the same
// way on both systems.
#include "AtomicFile.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "AtomicFileParts.h"
#include "text/AnsiText.h"

namespace storage {

namespace {

using parts::kCreateAttempts;
using parts::kRandomLetters;
using parts::kTemporaryMark;

// Turns the hook's refusal into a Windows error, so Replace's failure path, which reads
// GetLastError, reports it as EIO through ErrnoOf's default case.
bool Reached(AtomicFile::Step step)
{
    if (parts::StepAllowed(step))
        return true;
    SetLastError(ERROR_WRITE_FAULT);
    return false;
}

// Maps the Windows errors that callers tell apart onto errno values; every other error becomes
// EIO.
int ErrnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}

std::wstring Wide(const std::string& path) { return AnsiText::Wide(path.c_str()); }

// Converts in two calls: the first asks for the length counting the NUL, and the second fills the
// string, whose NUL is then cut off. A name the code page cannot hold gives an empty string.
std::string Narrow(const std::wstring& path)
{
    const int length =
        WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::string();
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, narrow.data(), length, nullptr, nullptr);
    narrow.resize(narrow.size() - 1);
    return narrow;
}

std::size_t LastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}

std::string FolderOf(const std::string& path)
{
    const auto separator = LastSeparator(path);
    if (separator == std::string::npos)
        return ".";
    // A path whose only separator comes first, as in \name, keeps that separator as its folder
    // instead of an empty string.
    return path.substr(0, separator == 0 ? 1 : separator);
}

std::string NameOf(const std::string& path)
{
    const auto separator = LastSeparator(path);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string Join(const std::string& folder, const std::string& name)
{
    const char last = folder.empty() ? '\0' : folder.back();
    return last == '/' || last == '\\' ? folder + name : folder + "\\" + name;
}

// "<name>.tmp." followed by letters and digits. File names compare
// without case on Windows.
bool IsTemporaryOf(const std::string& candidate, const std::string& name)
{
    // Only the first prefix.size() characters of the candidate are compared. The rest must be
    // non-empty and all letters and digits, so a.txt.tmp. alone and a.txt.tmp.x-1 are both
    // refused.
    const std::string prefix = name + kTemporaryMark;
    return candidate.size() > prefix.size() &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, candidate.c_str(),
                          static_cast<int>(prefix.size()), prefix.c_str(),
                          static_cast<int>(prefix.size())) == CSTR_EQUAL &&
           parts::IsTemporarySuffix(candidate.substr(prefix.size()));
}

bool RandomLetters(std::string& out)
{
    unsigned char random[kRandomLetters];
    // The system's preferred generator needs no algorithm handle, hence the null first argument.
    // Its failure is recorded as ERROR_GEN_FAILURE so that the caller's GetLastError has a cause.
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, random, sizeof random,
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        SetLastError(ERROR_GEN_FAILURE);
        return false;
    }
    out = parts::LettersOf(random);
    return true;
}

// A new temporary beside the target, held by this writer; an invalid handle
// on failure (GetLastError tells why).
HANDLE CreateTemporary(const std::string& target, std::wstring& temporary)
{
    const std::string base = Join(FolderOf(target), NameOf(target)) + kTemporaryMark;
    std::string letters;
    // A clash with an existing name draws new letters. Any other error ends the loop at once, and
    // after kCreateAttempts clashes the failure is reported as ERROR_FILE_EXISTS.
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        if (!RandomLetters(letters))
            return INVALID_HANDLE_VALUE;
        temporary = Wide(base + letters);
        // CREATE_NEW refuses an existing name rather than opening it. Sharing only deletion keeps
        // other openers, the cleaner among them, out, while still letting MoveFileExW move the
        // open file.
        const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE file, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // At most 1 MiB goes into one call, so the count fits the DWORD that WriteFile takes; a
        // write that reports zero bytes counts as a failure rather than looping forever.
        const std::size_t chunk = std::min<std::size_t>(text.size() - done, 1u << 20);
        DWORD written = 0;
        if (!WriteFile(file, text.data() + done, static_cast<DWORD>(chunk), &written, nullptr) ||
            written == 0)
            return false;
        done += written;
    }
    return true;
}

}  // namespace

AtomicFile::ReadResult AtomicFile::Read(const std::string& path, std::size_t maxBytes)
{
    ReadResult result;
    const std::wstring wide = Wide(path);
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    // Looked at before opening: opening a device can have effects of its own.
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &attributes)) {
        result.error = ErrnoOf(GetLastError());
        result.status = result.error == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        return result;
    }
    // A folder is refused without being opened; other files that are not on disk are caught after
    // opening by GetFileType.
    if ((attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        result.status = ReadStatus::NotRegular;
        return result;
    }
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        result.error = ErrnoOf(GetLastError());
        result.status = result.error == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        return result;
    }
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        result.status = ReadStatus::NotRegular;
        return result;
    }
    // The size is checked first so a large file is refused without being loaded; ReadAtMost still
    // caps the text in case the file grows while it is read.
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        CloseHandle(file);
        result.status = ReadStatus::TooLarge;
        return result;
    }
    // ReadFile reports zero bytes at the end of the file, which ends ReadAtMost's loop.
    const auto readChunk = [file](char* into, std::size_t capacity, int& error) -> long {
        DWORD got = 0;
        if (!ReadFile(file, into, static_cast<DWORD>(capacity), &got, nullptr)) {
            error = ErrnoOf(GetLastError());
            return -1;
        }
        return static_cast<long>(got);
    };
    parts::ReadAtMost(result, maxBytes, readChunk);
    CloseHandle(file);
    return result;
}

bool AtomicFile::Replace(const std::string& path, const std::string& text)
{
    // Links are resolved first, so the temporary is made beside the file the link names and the
    // move replaces that file instead of the link.
    const std::string target = ResolveLinks(path);
    const std::wstring wideTarget = Wide(target);
    const DWORD attributes = GetFileAttributesW(wideTarget.c_str());
    // A missing target leaves INVALID_FILE_ATTRIBUTES and is allowed: Replace then creates the
    // file.
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        errno = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EISDIR : EINVAL;
        return false;
    }
    std::wstring temporary;
    const HANDLE file = CreateTemporary(target, temporary);
    if (file == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(GetLastError());
        return false;
    }
    // Each step runs only when the one before it succeeded, and each hook check follows its step,
    // so a test stopping at Written finds a fully written temporary not yet flushed. The move
    // happens while this handle is still open.
    const bool done = Reached(Step::Created) && WriteAll(file, text) && Reached(Step::Written) &&
                      FlushFileBuffers(file) && Reached(Step::Synced) &&
                      MoveFileExW(temporary.c_str(), wideTarget.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!done) {
        // GetLastError is read before CloseHandle and DeleteFileW can change it. The temporary is
        // closed and then deleted, whichever step failed.
        const DWORD error = GetLastError();
        CloseHandle(file);
        DeleteFileW(temporary.c_str());
        errno = ErrnoOf(error);
        return false;
    }
    Reached(Step::Renamed);  // the file is replaced: only a stop matters here
    CloseHandle(file);
    return true;
}

void AtomicFile::RemoveStaleTemporaries(const std::string& path)
{
    // Resolved the same way as Replace's target, so the search looks in the folder where Replace
    // puts its temporaries.
    const std::string target = ResolveLinks(path);
    const std::string folder = FolderOf(target);
    const std::string name = NameOf(target);
    std::vector<std::string> found;
    WIN32_FIND_DATAW entry{};
    const HANDLE search =
        FindFirstFileW(Wide(Join(folder, name + kTemporaryMark + "*")).c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // The wildcard also matches names that IsTemporaryOf then refuses, such as one with an
            // empty or non-alphanumeric suffix; folders are skipped.
            const std::string candidate = Narrow(entry.cFileName);
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                IsTemporaryOf(candidate, name))
                found.push_back(candidate);
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    for (const std::string& candidate : found) {
        // Sharing nothing: the open fails while a writer holds the file. A
        // link is deleted itself, never what it names.
        const HANDLE file = CreateFileW(
            Wide(Join(folder, candidate)).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
            FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        // FILE_FLAG_DELETE_ON_CLOSE deletes the file when this handle closes. A failed open,
        // because a writer holds the file or it is already gone, is skipped without a report.
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
}

std::string AtomicFile::ResolveLinks(const std::string& path)
{
    // Opening follows the links; the handle then names the resolved file.
    const HANDLE file = CreateFileW(Wide(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return path;
    // Unlike the open above, this reads the attributes of the path itself, so a link shows
    // FILE_ATTRIBUTE_REPARSE_POINT.
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    std::wstring resolved(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(file, resolved.data(), static_cast<DWORD>(resolved.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // The first call uses a MAX_PATH buffer. A longer name makes it return the size it needs, and
    // the second call fills a buffer of that size.
    if (length >= resolved.size()) {
        resolved.assign(length + 1, L'\0');
        length = GetFinalPathNameByHandleW(file, resolved.data(), static_cast<DWORD>(resolved.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    CloseHandle(file);
    // Only a link is worth a new name: the path of an ordinary file stays
    // as the caller wrote it.
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 || length == 0 || length >= resolved.size())
        return path;
    resolved.resize(length);
    // The final name starts with the extended-length prefix, and it is removed: \\?\C:\x\y becomes
    // C:\x\y, and \\?\UNC\host\share\f becomes \\host\share\f.
    const std::wstring unc = L"\\\\?\\UNC\\";
    const std::wstring local = L"\\\\?\\";
    if (resolved.compare(0, unc.size(), unc) == 0)
        resolved = L"\\\\" + resolved.substr(unc.size());
    else if (resolved.compare(0, local.size(), local) == 0)
        resolved = resolved.substr(local.size());
    return Narrow(resolved);
}

}  // namespace storage
