#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <thread>

// Plays the operator from a helper thread while the library shows a modal
// window on the main thread: finds the window of this process by its title,
// reads and sets its controls, and presses its buttons.
class DialogDriver {
public:
    // Starts `script` on the helper thread; Finish joins it.
    explicit DialogDriver(std::function<void()> script);
    ~DialogDriver();
    void Finish();

    // The visible top-level dialog of this process with this title. A
    // window that never comes means the library showed nothing, and the
    // modal call can never return: the host then gives up as a whole.
    static HWND Await(const std::string& title);
    // True while the window exists.
    static bool Exists(HWND window) { return IsWindow(window) != 0; }

    static std::string Text(HWND window);
    static std::string ItemText(HWND dialog, int id);
    static std::string ClassOf(HWND dialog, int id);
    // The text of a message box (its one static text with words).
    static std::string MessageText(HWND box);
    // Clicks a button the way the dialog hears it (WM_COMMAND / BN_CLICKED).
    static void Press(HWND dialog, int id);

private:
    std::thread thread_;
};
