/*
 * Runs a modal dialog from the library's own templates and routes its messages to the object that
 * asked for it: RunTemplate passes the object's address as the creation parameter, and the
 * procedure keeps it on the window to reach Open and Accept.
 */
#include "ModalDialogWin32.h"

#include "OwnModuleWin32.h"

namespace platform {

bool ModalDialogWin32::RunTemplate(int templateId, HWND owner)
{
    const INT_PTR result = DialogBoxParamW(OwnModule(), MAKEINTRESOURCEW(templateId), owner,
                                           &ModalDialogWin32::Procedure,
                                           reinterpret_cast<LPARAM>(this));
    // DialogBoxParamW returns -1 when the dialog cannot be created, which counts here as not OK,
    // the same as Cancel.
    return result == IDOK;
}

INT_PTR CALLBACK ModalDialogWin32::Procedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<ModalDialogWin32*>(lParam)->Open(window);
        return TRUE;
    }
    auto* self = reinterpret_cast<ModalDialogWin32*>(GetWindowLongPtrW(window, DWLP_USER));
    if (self == nullptr || message != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        if (self->Accept(window))
            EndDialog(window, IDOK);
        return TRUE;
    case IDCANCEL:
        EndDialog(window, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace platform
