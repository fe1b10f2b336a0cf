#include "ReaderDialogWin32.h"

#include "OwnModuleWin32.h"
#include "ResourceIds.h"

namespace platform {

ReaderDialogWin32::ReaderDialogWin32(TolvarReaderDialog& dialog) : dialog_(dialog) {}

bool ReaderDialogWin32::Run(HWND owner)
{
    return RunTemplate(IDD_READER_SETUP, owner);
}

// The list is filled afresh from the string table every time the dialog
// opens, so it always holds the four models in order.
void ReaderDialogWin32::Open(HWND window)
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

bool ReaderDialogWin32::Accept(HWND window)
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
    return true;  // the dialog model judges the choice once the dialog is closed
}

}  // namespace platform
