#pragma once

#include <windows.h>

#include "ModalDialogWin32.h"
#include "TolvarICCard.h"

namespace platform {

// The reader settings dialog from template 4000 of the library's resources:
// the model list holds string-table entries 1001 to 1004, the port buttons
// show the choice the dialog model handed over. OK writes the selected list
// entry (-1 for none) and the identifier of the checked port button (0 for
// none) back; the dialog model in src/ui judges them.
class ReaderDialogWin32 : public ModalDialogWin32 {
public:
    explicit ReaderDialogWin32(TolvarReaderDialog& dialog);
    // Modal; true when closed with OK.
    bool Run(HWND owner);

private:
    void Open(HWND window) override;
    bool Accept(HWND window) override;

    TolvarReaderDialog& dialog_;
};

}  // namespace platform
