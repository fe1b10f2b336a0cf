// The files that hold secrets, on Windows: atomic replacement, refusals,
// the cleanup of temporaries that no writer holds, settings written as a
// group, the trace file, a library that does not load told there, and the
// folders the makers' libraries are looked for in.
// Everything happens in a fresh folder under the system's temporary folder.
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "CardDll.h"
#include "Cases.h"
#include "Checks.h"
#include "file/AtomicFile.h"
#include "platform/DynamicLibrary.h"
#include "platform/PrivateProfile.h"
#include "trace/TraceFile.h"

using storage::AtomicFile;

namespace {

// The folder is named after the process id so that runs of different processes do not share it. An
// existing folder of that name is simply used, and the trailing backslash lets callers append file
// names directly.
std::string MakeFolder()
{
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    const std::string folder =
        std::string(base) + "sicard-files-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\";
}

// Writes straight to the file rather than through AtomicFile, so the tests can lay down files as
// some other writer left them; CREATE_ALWAYS truncates an existing file.
void WritePlain(const std::string& path, const std::string& text)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The names in the folder that begin with `prefix`.
std::vector<std::string> Matching(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry{};
    // The pattern is the prefix followed by *; a search that finds nothing returns an empty list.
    const HANDLE search = FindFirstFileA((folder + prefix + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.emplace_back(entry.cFileName);
    while (FindNextFileA(search, &entry));
    FindClose(search);
    return names;
}

std::string ReadText(const std::string& path)
{
    // Reads at most 1 << 20 = 1048576 bytes. Any status but Ok gives "<unreadable>", which no
    // expected text equals, so a failed comparison shows it.
    const AtomicFile::ReadResult read = AtomicFile::Read(path, 1 << 20);
    return read.status == AtomicFile::ReadStatus::Ok ? read.text : "<unreadable>";
}

// Answers false only for Step::Written; Replacement installs it and then expects Replace to fail,
// keep the old text and leave no temporary.
bool FailWhenWritten(AtomicFile::Step step) { return step != AtomicFile::Step::Written; }

void Replacement(const std::string& folder)
{
    const std::string path = folder + "image.json";
    Checks::That(AtomicFile::Replace(path, "first\n"), "a new file is written");
    Checks::Equal(ReadText(path), "first\n", "the new file reads back");
    Checks::That(AtomicFile::Replace(path, "second\r\n"), "an existing file is replaced");
    // A CRLF ending must come back unchanged, so no newline translation may happen on the way.
    Checks::Equal(ReadText(path), "second\r\n", "the replacement reads back byte for byte");
    // Temporaries are named after the file with ".tmp." and a suffix, so this prefix catches any
    // that were left.
    Checks::Equal(static_cast<long>(Matching(folder, "image.json.tmp.").size()), 0,
                  "no temporary stays after a replacement");

    AtomicFile::SetStepHook(FailWhenWritten);
    // errno is zeroed first so that a nonzero value afterwards can only have come from this
    // Replace.
    errno = 0;
    const bool replaced = AtomicFile::Replace(path, "third\n");
    const int error = errno;
    // The hook is removed before the checks so that later Replace calls in this host run unhooked.
    AtomicFile::SetStepHook(nullptr);
    Checks::That(!replaced && error != 0, "a failed step fails the replacement with an errno");
    Checks::Equal(ReadText(path), "second\r\n", "a failed replacement leaves the old file");
    Checks::Equal(static_cast<long>(Matching(folder, "image.json.tmp.").size()), 0,
                  "a failed replacement leaves no temporary");

    errno = 0;
    // folder + "." names the folder itself, so Replace must refuse it with EISDIR.
    Checks::That(!AtomicFile::Replace(folder + ".", "x") && errno == EISDIR,
                 "a folder is not replaced");
}

void Reading(const std::string& folder)
{
    // The image.json cases rely on Replacement having left "second\r\n" there. That text is 8
    // bytes, so a limit of 8 reads Ok and a limit of 3 is TooLarge.
    const struct {
        const char* what;
        std::string path;
        std::size_t maxBytes;
        AtomicFile::ReadStatus status;
    } cases[] = {
        {"a missing file", folder + "missing.json", 100, AtomicFile::ReadStatus::Missing},
        {"a file in a missing folder", folder + "none\\x.json", 100,
         AtomicFile::ReadStatus::Missing},
        {"a folder", folder + ".", 100, AtomicFile::ReadStatus::NotRegular},
        {"a file over the limit", folder + "image.json", 3, AtomicFile::ReadStatus::TooLarge},
        {"a file at the limit", folder + "image.json", 8, AtomicFile::ReadStatus::Ok},
    };
    for (const auto& c : cases)
        Checks::Equal(static_cast<long>(AtomicFile::Read(c.path, c.maxBytes).status),
                      static_cast<long>(c.status), std::string("reading ") + c.what);
}

void StaleTemporaries(const std::string& folder)
{
    const std::string path = folder + "card.json";
    WritePlain(path, "card\n");
    // The first two follow the writer's naming, one with a suffix of letters and digits and one of
    // digits only. The third has a hyphenated suffix and must stay, and the fourth is kept open
    // below.
    const std::string stale = path + ".tmp.AbC123xyz";
    const std::string oldStyle = path + ".tmp.4711";
    const std::string unrelated = path + ".tmp.not-ours";
    const std::string held = path + ".tmp.HeldByWriter";
    for (const std::string& name : {stale, oldStyle, unrelated, held})
        WritePlain(name, "partial");
    // Held as a writer holds its temporary until the move.
    const HANDLE writer = CreateFileA(held.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    Checks::That(writer != INVALID_HANDLE_VALUE, "the writer's temporary opens");

    AtomicFile::RemoveStaleTemporaries(path);
    Checks::That(!Exists(stale), "a temporary nobody holds is removed");
    Checks::That(!Exists(oldStyle), "an earlier writer's temporary is removed");
    Checks::That(Exists(unrelated), "a name that is no temporary stays");
    Checks::That(Exists(held), "a temporary a writer holds stays");
    Checks::Equal(ReadText(path), "card\n", "the file itself stays");
    CloseHandle(writer);
}

void Trace(const std::string& folder)
{
    const std::string path = folder + "trace.log";
    // _putenv_s changes this process's environment, which is where TraceFile::Commands is checked
    // to find the trace file's name.
    _putenv_s("SICARD_TRACE", path.c_str());
    const TraceFile trace = TraceFile::Commands();
    Checks::That(trace.IsOn(), "the trace is on once named");
    trace.Append("> 00A40000");
    trace.Append("< 9000");
    const std::string text = ReadText(path);
    Checks::That(text.size() > 40 && text.find(" > 00A40000\n") != std::string::npos &&
                     text.find(" < 9000\n") != std::string::npos &&
                     text.find("> 00A40000") < text.find("< 9000"),
                 "both lines are appended in order: " + text);
    // text[4] == '-' fits a line that begins with a four-digit year, and the 'Z' marks UTC.
    Checks::That(text.size() > 4 && text[4] == '-' && text.find('Z') != std::string::npos,
                 "a line begins with the UTC time: " + text);
    // A folder cannot take a line: the line is lost and nothing else happens.
    _putenv_s("SICARD_TRACE", folder.c_str());
    trace.Append("lost");
    _putenv_s("SICARD_TRACE", "");
    // The same trace object turns off once the variable is empty, so IsOn follows the variable
    // rather than a name fixed when trace was made.
    Checks::That(!trace.IsOn(), "an empty name turns the trace off");
}

void LoadFailure(const std::string& folder)
{
    const std::string path = folder + "load.log";
    _putenv_s("SICARD_TRACE", path.c_str());
    // Taking the failures first drains any left from earlier loads, so only this load's failure is
    // counted below.
    platform::DynamicLibrary::TakeLoadFailures();
    const platform::DynamicLibrary missing("NoSuchMaker.dll");
    // The variable is cleared at once so that later steps do not trace.
    _putenv_s("SICARD_TRACE", "");
    Checks::That(!missing.IsLoaded(), "a missing library does not load");
    const std::vector<std::string> failures = platform::DynamicLibrary::TakeLoadFailures();
    const std::string told = failures.size() == 1 ? failures.front() : "";
    Checks::That(told.rfind("NoSuchMaker.dll not loaded: searched ", 0) == 0 &&
                     told.find("system's search path") != std::string::npos,
                 "the failure names the library and where it was looked for: " + told);
    Checks::That(platform::DynamicLibrary::TakeLoadFailures().empty(), "a failure is told once");
    Checks::That(ReadText(path).find("NoSuchMaker.dll not loaded") != std::string::npos,
                 "the failure is in the trace");
}

// The file a loaded library's function comes from.
std::string ModulePath(const void* function)
{
    HMODULE module = nullptr;
    // FROM_ADDRESS finds the module that holds the address, and UNCHANGED_REFCOUNT leaves no
    // handle to release. When no module is found, module stays null and the path is empty.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<const char*>(function), &module);
    char path[MAX_PATH] = {};
    const DWORD length = module ? GetModuleFileNameA(module, path, MAX_PATH) : 0;
    return std::string(path, length);
}

// SICARD_DRIVER_PATH's folders come first, in order and separated by
// semicolons, then the folder of the code that loads (here the test host's,
// which holds every stand-in), then the system's search.
void DriverPath(const std::string& folder)
{
    const std::string drivers = folder + "drivers";
    const std::string missing = folder + "no-such-folder";
    CreateDirectoryA(drivers.c_str(), nullptr);
    Checks::That(CopyFileA((ProgramFolder() + "Hnic32.dll").c_str(),
                           (drivers + "\\Hnic32.dll").c_str(), FALSE) != 0,
                 "a stand-in is copied to another folder");

    // With "missing;drivers" the missing folder is passed over, and drivers\Hnic32.dll must be
    // found before the host's own copy.
    _putenv_s("SICARD_DRIVER_PATH", (missing + ";" + drivers).c_str());
    {
        const platform::DynamicLibrary named("Hnic32.dll");
        Checks::Equal(ModulePath(named.Symbol("com_open")), drivers + "\\Hnic32.dll",
                      "the library in the variable's folder is loaded before the host's");
    }
    _putenv_s("SICARD_DRIVER_PATH", "");
    {
        const platform::DynamicLibrary own("Hnic32.dll");
        Checks::Equal(ModulePath(own.Symbol("com_open")), ProgramFolder() + "Hnic32.dll",
                      "without the variable the library beside the code is loaded");
    }

    _putenv_s("SICARD_DRIVER_PATH", (missing + ";" + drivers).c_str());
    platform::DynamicLibrary::TakeLoadFailures();
    const platform::DynamicLibrary absent("NoSuchMaker.dll");
    _putenv_s("SICARD_DRIVER_PATH", "");
    const std::vector<std::string> failures = platform::DynamicLibrary::TakeLoadFailures();
    // Any other number of failures is joined whole into the report.
    const std::string told = failures.size() == 1 ? failures.front() : Joined(failures);
    // Each folder from the variable is listed with a trailing backslash and ", " between the
    // entries; ProgramFolder already ends in a backslash.
    const std::string searched = "NoSuchMaker.dll not loaded: searched " + missing + "\\, " +
                                 drivers + "\\, " + ProgramFolder() +
                                 ", then the system's search path";
    Checks::That(told.rfind(searched, 0) == 0,
                 "a missing library names every folder searched, in order: " + told);
}

void SettingsGroup(const std::string& folder)
{
    const std::string path = folder + "SiCard.ini";
    // A comment line, CRLF endings and two sections, so the checks can see that WriteStrings keeps
    // what it does not touch.
    const std::string before = "; counter 3\r\n[READER]\r\nPORT=COM1\r\n[SM]\r\nIKINDEX=1\r\nIP=10.0.0.1\r\n";
    WritePlain(path, before);
    const platform::PrivateProfile profile(path);
    // IKINDEX already exists and is replaced; IKVALUE is new and is added to the SM section.
    Checks::That(profile.WriteStrings("SM", {{"IKINDEX", "2"}, {"IKVALUE", "00112233"}}),
                 "several keys are written together");
    Checks::Equal(profile.GetString("SM", "IKINDEX", "", 16), "2", "the replaced key");
    Checks::Equal(profile.GetString("SM", "IKVALUE", "", 16), "00112233", "the added key");
    Checks::Equal(profile.GetString("SM", "IP", "", 16), "10.0.0.1", "another key of the section");
    Checks::Equal(profile.GetString("READER", "PORT", "", 16), "COM1", "another section");
    Checks::That(ReadText(path).rfind("; counter 3\r\n", 0) == 0, "the comment stays");
    // A private copy would carry the ".keys." infix; none may stay after a successful write.
    Checks::Equal(static_cast<long>(Matching(folder, "SiCard.ini.keys.").size()), 0,
                  "no private copy stays");

    const std::string written = ReadText(path);
    // The CRLF in IKVALUE would put a second IKINDEX=9 line into the section, so the whole group,
    // IKINDEX=3 included, must be refused.
    Checks::That(!profile.WriteStrings("SM", {{"IKINDEX", "3"}, {"IKVALUE", "00\r\nIKINDEX=9"}}),
                 "a value with a line break is refused");
    Checks::Equal(ReadText(path), written, "a refused group changes nothing");

    // A snapshot answers from one reading: a group stored after it is not mixed in.
    // A copy a killed process left behind is removed by the next snapshot.
    char temp[MAX_PATH + 1] = {};
    // Snapshot copies are looked for in the system's temporary folder, not in the test folder.
    GetTempPathA(sizeof temp, temp);
    // The planted name has the same "SiCard.ini.tmp." prefix that the checks below count, so only
    // the snapshot's own copy may remain.
    WritePlain(std::string(temp) + "SiCard.ini.tmp.0123456789abcdef", before);
    {
        const platform::PrivateProfile snapshot = profile.Snapshot();
        const std::vector<std::string> copies = Matching(temp, "SiCard.ini.tmp.");
        Checks::Equal(static_cast<long>(copies.size()), 1, "a snapshot reads a private copy");
        Checks::That(copies.size() == 1 && copies.front() != "SiCard.ini.tmp.0123456789abcdef",
                     "the stale copy is gone, the snapshot's own stays");
        Checks::That(profile.WriteStrings("SM", {{"IKINDEX", "4"}, {"IKVALUE", "44556677"}}),
                     "a new group is stored after the snapshot");
        // The snapshot still gives 2 and 00112233 after the file was given 4 and 44556677.
        Checks::Equal(snapshot.GetString("SM", "IKINDEX", "", 16), "2", "the snapshot's index");
        Checks::Equal(snapshot.GetString("SM", "IKVALUE", "", 16), "00112233",
                      "the snapshot's value");
        Checks::Equal(profile.GetString("SM", "IKVALUE", "", 16), "44556677", "the file's value");
    }
    // Out of the block the snapshot is destroyed, and its copy must go with it.
    Checks::Equal(static_cast<long>(Matching(temp, "SiCard.ini.tmp.").size()), 0,
                  "the snapshot's copy is removed with it");
}

}  // namespace

void FilesCase()
{
    const std::string folder = MakeFolder();
    // Reading depends on the image.json that Replacement leaves behind, so these steps must run in
    // this order.
    Replacement(folder);
    Reading(folder);
    StaleTemporaries(folder);
    SettingsGroup(folder);
    // Trace and LoadFailure each empty SICARD_TRACE on the way out, so no later step writes a
    // trace.
    Trace(folder);
    LoadFailure(folder);
    DriverPath(folder);
}
