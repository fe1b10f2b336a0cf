#include "ReaderDialogWin32.h"

#include "OwnModuleWin32.h"
#include "ui/ResourceIds.h"

namespace platform {

ReaderDialogWin32::ReaderDialogWin32(TolvarReaderDialog& dialog) : dialog_(dialog) {}

bool ReaderDialogWin32::Run(HWND owner)
{
    const INT_PTR result = DialogBoxParamW(OwnModule(), MAKEINTRESOURCEW(IDD_READER_SETUP), owner,
                                           &ReaderDialogWin32::Procedure,
                                           reinterpret_cast<LPARAM>(this));
    return result == IDOK;
}

INT_PTR CALLBACK ReaderDialogWin32::Procedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<ReaderDialogWin32*>(lParam)->Open(window);
        return TRUE;
    }
    auto* self = reinterpret_cast<ReaderDialogWin32*>(GetWindowLongPtrW(window, DWLP_USER));
    if (self == nullptr || message != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        self->Accept(window);
        EndDialog(window, IDOK);
        return TRUE;
    case IDCANCEL:
        EndDialog(window, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

// The list is filled afresh from the string table every time the dialog
// opens, so it always holds the four models in order.
void ReaderDialogWin32::Open(HWND window) const
{
    const HWND list = GetDlgItem(window, IDC_READER_MODEL);
    for (UINT id = IDS_READER_MODEL_FIRST; id <= IDS_READER_MODEL_LAST; ++id) {
        wchar_t text[64] = {};
        LoadStringW(OwnModule(), id, text, static_cast<int>(sizeof text / sizeof text[0]));
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(dialog_.modelIndex), 0);
    for (int id : dialog_.portIds)
        CheckDlgButton(window, id, id == dialog_.portId ? BST_CHECKED : BST_UNCHECKED);
}

void ReaderDialogWin32::Accept(HWND window)
{
    const LRESULT selected = SendDlgItemMessageW(window, IDC_READER_MODEL, CB_GETCURSEL, 0, 0);
    dialog_.modelIndex = selected == CB_ERR ? -1 : static_cast<int>(selected);
    dialog_.portId = 0;
    for (int id : dialog_.portIds) {
        if (IsDlgButtonChecked(window, id) == BST_CHECKED) {
            dialog_.portId = id;
            break;
        }
    }
}

}  // namespace platform
