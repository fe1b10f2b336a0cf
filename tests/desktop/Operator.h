#pragma once

#include <sys/types.h>

#include <string>

// An operator at the virtual X server, driven through xdotool: finds the
// library's windows by their titles, clicks at positions given in the
// window's own pixels, presses keys and types text. Every wait is bounded
// and reports a window that never appears or never goes.
class Operator {
public:
    // The visible window whose title is exactly `title`; empty after the
    // bound passed without one.
    std::string WaitForWindow(const std::string& title) const;
    // True once the window is no longer visible.
    bool WaitGone(const std::string& window) const;

    void Click(const std::string& window, int x, int y) const;
    // Keys to `window`, or, with an empty window, to whatever holds the
    // keyboard (an open drop-down list).
    void Keys(const std::string& window, const std::string& keys) const;
    void Type(const std::string& window, const std::string& text) const;
    // The process that owns the window.
    pid_t Owner(const std::string& window) const;
    // Saves the window as SICARD_SCREENSHOT_DIR/<name>.png when that
    // folder is set (the documentation's pictures are taken this way).
    void Screenshot(const std::string& window, const std::string& name) const;

    static bool Available();

private:
    static std::string Run(const std::string& command);
};
