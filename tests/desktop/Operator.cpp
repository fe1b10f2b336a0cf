/*
 * Drives the virtual X server for desktop tests by running xdotool command lines through ToolRun,
 * each bounded by a 20-second timeout with its error output discarded. A window is found by its
 * exact title and then named by the id xdotool prints, which the other calls pass back to it. Both
 * waits poll every 100 ms for at most 30 seconds, giving an empty id or false once that bound
 * passes. Screenshots are taken only when a folder for them is set.
 */
#include "Operator.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "ToolRun.h"

namespace {

using namespace std::chrono_literals;

// Long enough for a loaded machine to start GTK; a window that is not there
// by then is a failure, not a slow start.
constexpr auto kBound = 30s;
constexpr auto kPoll = 100ms;

// Wraps text in single quotes for the shell; each ' becomes '\'' so that it's becomes 'it'\''s'.
std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// search may print several window ids, one per line, and the first is taken.
std::string FirstLine(const std::string& text)
{
    const auto end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

std::string Operator::Run(const std::string& command)
{
    // No xdotool call may hang a test: each one is bounded.
    return ToolRun("timeout 20 " + command + " 2>/dev/null").output;
}

bool Operator::Available()
{
    // Both the tool and a display must be present; without DISPLAY xdotool has no server to talk
    // to.
    return ToolRun("command -v xdotool >/dev/null 2>&1").status == 0 &&
           std::getenv("DISPLAY") != nullptr;
}

std::string Operator::WaitForWindow(const std::string& title) const
{
    // ^ and $ anchor the pattern so that a window whose title only contains the given one does not
    // match.
    const std::string search = "xdotool search --onlyvisible --name " + Quoted("^" + title + "$");
    for (auto end = std::chrono::steady_clock::now() + kBound;
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(kPoll)) {
        const std::string found = FirstLine(Run(search));
        if (!found.empty())
            return found;
    }
    return {};
}

bool Operator::WaitGone(const std::string& window) const
{
    // grep -qx succeeds only on a whole-line match of the id, so a nonzero status means the window
    // is no longer listed.
    const std::string visible = "xdotool search --onlyvisible --name . | grep -qx " + window;
    for (auto end = std::chrono::steady_clock::now() + kBound;
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(kPoll)) {
        if (ToolRun(visible).status != 0)
            return true;
    }
    return false;
}

void Operator::Click(const std::string& window, int x, int y) const
{
    Run("xdotool mousemove --sync --window " + window + " " + std::to_string(x) + " " +
        std::to_string(y) + " click 1");
}

void Operator::Keys(const std::string& window, const std::string& keys) const
{
    // With an empty window no focus is set, and the keys go to whatever holds the keyboard.
    const std::string focus = window.empty() ? "" : "windowfocus --sync " + window + " ";
    Run("xdotool " + focus + "key --delay 50 " + keys);
}

void Operator::Type(const std::string& window, const std::string& text) const
{
    Run("xdotool windowfocus --sync " + window + " type --delay 50 " + Quoted(text));
}

pid_t Operator::Owner(const std::string& window) const
{
    // atoi gives 0 when the output is empty or not a number, which the caller can reject as no
    // process.
    return static_cast<pid_t>(std::atoi(Run("xdotool getwindowpid " + window).c_str()));
}

void Operator::Screenshot(const std::string& window, const std::string& name) const
{
    const char* folder = std::getenv("SICARD_SCREENSHOT_DIR");
    // An unset or empty variable skips the screenshot.
    if (folder == nullptr || *folder == '\0')
        return;
    Run("import -window " + window + " " + Quoted(std::string(folder) + "/" + name + ".png"));
}
