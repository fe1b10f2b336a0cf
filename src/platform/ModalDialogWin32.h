#pragma once

#include <windows.h>

namespace platform {

// A modal dialog from a template of the library's resources, the part both
// settings dialogs share: the dialog procedure hands the opening to Open
// and OK to Accept, which keeps the dialog open by returning false; Cancel
// closes it.
class ModalDialogWin32 {
public:
    virtual ~ModalDialogWin32() = default;

protected:
    // Shows template `templateId`, modal to `owner`; true when closed with OK.
    bool RunTemplate(int templateId, HWND owner);
    // Fills the controls as the dialog opens.
    virtual void Open(HWND window) = 0;
    // Reads the controls back on OK; false keeps the dialog open.
    virtual bool Accept(HWND window) = 0;

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

}  // namespace platform
