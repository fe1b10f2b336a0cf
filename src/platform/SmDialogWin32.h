#pragma once

#include <windows.h>

#include "ModalDialogWin32.h"
#include "TolvarICCard.h"

namespace platform {

// The encryption-machine settings dialog from template 4001 of the
// library's resources, with the IPv4 address control of the common
// controls. An OK whose port field is not an integer is refused inside the
// dialog, as the dialog model rules, and the dialog stays open; an accepted
// OK writes the buttons, the address fields and the port text back.
class SmDialogWin32 : public ModalDialogWin32 {
public:
    explicit SmDialogWin32(TolvarSmDialog& dialog);
    // Modal; true when closed with OK.
    bool Run(HWND owner);

private:
    void Open(HWND window) override;
    bool Accept(HWND window) override;

    TolvarSmDialog& dialog_;
};

}  // namespace platform
