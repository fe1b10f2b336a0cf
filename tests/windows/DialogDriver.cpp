/*
 * Finds this process's windows by enumerating the top-level windows and matching their titles,
 * reads the text of windows and controls as UTF-8, and presses buttons by posting WM_COMMAND. The
 * constructor starts the script on its own thread and the destructor joins it, so leaving the
 * scope waits for the script to end.
 */
#include "DialogDriver.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Utf16Win32.h"

namespace {

struct Search {
    std::wstring title;
    HWND found = nullptr;
};

// Skips the windows of other processes and hidden ones; an exact title match stops the enumeration
// by returning FALSE. Titles are read up to 255 characters.
BOOL CALLBACK Visit(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<Search*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window))
        return TRUE;
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    if (search->title != title)
        return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK VisitStatic(HWND child, LPARAM context)
{
    wchar_t kind[32] = {};
    GetClassNameW(child, kind, 32);
    wchar_t text[512] = {};
    GetWindowTextW(child, text, 512);
    // The first Static child with any text wins and is taken as the box's message.
    if (lstrcmpiW(kind, L"Static") == 0 && text[0] != L'\0') {
        *reinterpret_cast<std::wstring*>(context) = text;
        return FALSE;
    }
    return TRUE;
}

// Names the windows this process has, for a report of a missing one.
BOOL CALLBACK Report(HWND window, LPARAM)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) {
        wchar_t title[256] = {};
        wchar_t kind[64] = {};
        GetWindowTextW(window, title, 256);
        GetClassNameW(window, kind, 64);
        std::printf("  window \"%ls\" of class %ls, %s\n", title, kind,
                    IsWindowVisible(window) ? "visible" : "hidden");
    }
    return TRUE;
}

}  // namespace

DialogDriver::DialogDriver(std::function<void()> script) : thread_(std::move(script)) {}

DialogDriver::~DialogDriver() { Finish(); }

void DialogDriver::Finish()
{
    if (thread_.joinable())
        thread_.join();
}

HWND DialogDriver::Await(const std::string& title)
{
    Search search{platform::Utf16(title)};
    // Polls for five minutes at most (the first window of a fresh Wine
    // prefix waits for its font cache), then gives up on the whole run.
    for (int attempt = 0; attempt < 6000; ++attempt) {
        // 6000 attempts 50 ms apart make the five minutes, plus whatever time each enumeration
        // takes.
        EnumWindows(&Visit, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) {
            Sleep(100);  // let the window finish opening before it is driven
            return search.found;
        }
        Sleep(50);
    }
    std::printf("FAILED: no window \"%s\" appeared; the windows of this process:\n",
                title.c_str());
    EnumWindows(&Report, 0);
    std::fflush(stdout);
    // Exit code 3 ends the whole host, because the modal call on the main thread would never
    // return to let the run finish.
    ExitProcess(3);
}

std::string DialogDriver::Text(HWND window)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return platform::Utf8(text);
}

std::string DialogDriver::ItemText(HWND dialog, int id) { return Text(GetDlgItem(dialog, id)); }

std::string DialogDriver::ClassOf(HWND dialog, int id)
{
    wchar_t kind[64] = {};
    GetClassNameW(GetDlgItem(dialog, id), kind, 64);
    return platform::Utf8(kind);
}

std::string DialogDriver::MessageText(HWND box)
{
    std::wstring text;
    EnumChildWindows(box, &VisitStatic, reinterpret_cast<LPARAM>(&text));
    return platform::Utf8(text);
}

void DialogDriver::Press(HWND dialog, int id)
{
    // Posting queues the click for the dialog's own thread and returns at once, so the helper
    // thread does not wait while the dialog handles it.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
