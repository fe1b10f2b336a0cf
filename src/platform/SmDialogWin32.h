#pragma once

#include <windows.h>

#include "TolvarICCard.h"

namespace platform {

// The encryption-machine settings dialog from template 4001 of the
// library's resources, with the IPv4 address control of the common
// controls. An OK whose port field is not an integer is refused inside the
// dialog, as the dialog model rules, and the dialog stays open; an accepted
// OK writes the buttons, the address fields and the port text back.
class SmDialogWin32 {
public:
    explicit SmDialogWin32(TolvarSmDialog& dialog);
    // Modal; true when closed with OK.
    bool Run(HWND owner);

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Open(HWND window) const;
    bool Accept(HWND window);

    TolvarSmDialog& dialog_;
};

}  // namespace platform
