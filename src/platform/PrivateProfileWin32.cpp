// Windows: the settings file through the system's own private-profile
// functions, at C:\SiCard.ini unless SICARD_INI names another file.
#include "PrivateProfile.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstdlib>

#include "file/AtomicFile.h"

namespace platform {
namespace {

using storage::AtomicFile;

// 16 random hexadecimal digits; empty when the system gives no random numbers.
std::string RandomDigits()
{
    unsigned char random[8];
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, random, sizeof random,
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return {};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string digits;
    for (unsigned char byte : random) {
        digits += kDigits[byte >> 4];
        digits += kDigits[byte & 0x0F];
    }
    return digits;
}

// "<path>.keys." and random digits; empty without random numbers.
std::string PrivateCopyName(const std::string& path)
{
    const std::string digits = RandomDigits();
    return digits.empty() ? std::string() : path + ".keys." + digits;
}

// The file the reads go to: a snapshot's copy, or the file itself.
const char* ReadPath(const std::string& path, const std::string* copy)
{
    return copy != nullptr && !copy->empty() ? copy->c_str() : path.c_str();
}

}  // namespace

// A snapshot is a private copy of the file in the user's temporary folder,
// read through the same private-profile functions and removed when the last
// snapshot sharing it is gone. It is named as a temporary of AtomicFile, so
// that the next snapshot removes a copy a killed process left behind; the
// handle held on it keeps that sweep off a copy still in use. When no copy
// can be made the snapshot reads the file itself, as an ordinary profile does.
struct PrivateProfile::Frozen {
    std::string copy;
    HANDLE held = INVALID_HANDLE_VALUE;
    Frozen() = default;
    Frozen(const Frozen&) = delete;
    Frozen& operator=(const Frozen&) = delete;
    ~Frozen()
    {
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        if (!copy.empty())
            DeleteFileA(copy.c_str());
    }
};

PrivateProfile::PrivateProfile(std::string path) : path_(std::move(path)) {}

PrivateProfile PrivateProfile::Snapshot() const
{
    PrivateProfile snapshot(path_);
    auto frozen = std::make_shared<Frozen>();
    const AtomicFile::ReadResult current = AtomicFile::Read(path_, kMaxBytes);
    char folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof folder, folder);
    const std::string digits = RandomDigits();
    if ((current.status == AtomicFile::ReadStatus::Ok ||
         current.status == AtomicFile::ReadStatus::Missing) &&
        length > 0 && length < sizeof folder && !digits.empty()) {
        const std::string base = std::string(folder) + "SiCard.ini";
        AtomicFile::RemoveStaleTemporaries(base);
        const std::string copy = base + ".tmp." + digits;
        if (AtomicFile::Replace(copy, current.text)) {
            frozen->held = CreateFileA(copy.c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (frozen->held != INVALID_HANDLE_VALUE)
                frozen->copy = copy;
            else
                DeleteFileA(copy.c_str());
        }
    }
    snapshot.frozen_ = std::move(frozen);
    return snapshot;
}

std::string PrivateProfile::SettingsPath()
{
    if (const char* ini = std::getenv("SICARD_INI"); ini != nullptr && *ini != '\0')
        return ini;
    return "C:\\SiCard.ini";
}

bool PrivateProfile::Exists() const
{
    const DWORD attributes = GetFileAttributesA(path_.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool PrivateProfile::CreateEmpty() const
{
    if (Exists())
        return true;
    const HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_EXISTS && Exists();
    return CloseHandle(file) != 0;
}

std::string PrivateProfile::GetString(const std::string& section, const std::string& key,
                                      const std::string& fallback, std::size_t bufferSize) const
{
    if (bufferSize == 0)
        return {};
    std::string value(bufferSize, '\0');
    const DWORD length =
        GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), value.data(),
                                 static_cast<DWORD>(bufferSize),
                                 ReadPath(path_, frozen_ ? &frozen_->copy : nullptr));
    value.resize(length < bufferSize ? length : bufferSize - 1);
    return value;
}

int PrivateProfile::GetInt(const std::string& section, const std::string& key, int fallback) const
{
    return static_cast<int>(
        GetPrivateProfileIntA(section.c_str(), key.c_str(), fallback,
                              ReadPath(path_, frozen_ ? &frozen_->copy : nullptr)));
}

bool PrivateProfile::WriteString(const std::string& section, const std::string& key,
                                 const std::string& value) const
{
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                      path_.c_str()) != 0;
}

// The keys are written one by one with WritePrivateProfileStringA into a
// private copy of the file, and the copy then replaces the file in one move
// (storage::AtomicFile), so that a reader, or a process killed meanwhile,
// sees all of the keys or none. The copy's name is random, so no one can
// place a file or link there beforehand, and it is removed on every path.
bool PrivateProfile::WriteStrings(const std::string& section, const Entries& entries) const
{
    const auto hasLineBreak = [](const std::string& text) {
        return text.find_first_of("\r\n") != std::string::npos;
    };
    if (hasLineBreak(section))
        return false;
    for (const auto& [key, value] : entries) {
        if (hasLineBreak(key) || hasLineBreak(value))
            return false;
    }
    const AtomicFile::ReadResult current = AtomicFile::Read(path_, kMaxBytes);
    if (current.status != AtomicFile::ReadStatus::Ok &&
        current.status != AtomicFile::ReadStatus::Missing)
        return false;
    const std::string copy = PrivateCopyName(path_);
    if (copy.empty())
        return false;
    bool done = AtomicFile::Replace(copy, current.text);
    for (const auto& [key, value] : entries) {
        done = done && WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                                  copy.c_str()) != 0;
    }
    // The keys added make the copy larger than the file was.
    const AtomicFile::ReadResult updated =
        done ? AtomicFile::Read(copy, 2 * kMaxBytes) : AtomicFile::ReadResult{};
    done = done && updated.status == AtomicFile::ReadStatus::Ok &&
           AtomicFile::Replace(path_, updated.text);
    DeleteFileA(copy.c_str());
    return done;
}

}  // namespace platform
