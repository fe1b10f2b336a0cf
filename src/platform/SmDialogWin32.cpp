/*
 * Binds the encryption-machine settings dialog to a TolvarSmDialog model. Run registers the IP
 * address control class, then shows the template. Open copies the model's button indices, address
 * fields and port text into the controls. Accept refuses a port that is not an integer and
 * otherwise writes all of them back.
 */
#include "SmDialogWin32.h"

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "PortField.h"
#include "ResourceIds.h"
#include "Utf16Win32.h"

namespace platform {
namespace {

// Radio pairs whose index, 0 or 1, is the model's modeIndex or modelIndex.
constexpr int kModeButtons[2] = {IDC_MODE_FRONT_END, IDC_MODE_MACHINE};
constexpr int kModelButtons[2] = {IDC_MODEL_30, IDC_MODEL_56};

// An index outside 0..1, such as -1, leaves both buttons unchecked.
void CheckChoice(HWND window, const int (&buttons)[2], int index)
{
    for (int i = 0; i < 2; ++i)
        CheckDlgButton(window, buttons[i], i == index ? BST_CHECKED : BST_UNCHECKED);
}

int CheckedChoice(HWND window, const int (&buttons)[2])
{
    for (int i = 0; i < 2; ++i)
        if (IsDlgButtonChecked(window, buttons[i]) == BST_CHECKED)
            return i;
    return -1;
}

}  // namespace

SmDialogWin32::SmDialogWin32(TolvarSmDialog& dialog) : dialog_(dialog) {}

bool SmDialogWin32::Run(HWND owner)
{
    // ICC_INTERNET_CLASSES registers the IP address control class, so the address control in the
    // template can be created.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_INTERNET_CLASSES};
    InitCommonControlsEx(&controls);
    return RunTemplate(IDD_SM_SETUP, owner);
}

void SmDialogWin32::Open(HWND window)
{
    CheckChoice(window, kModeButtons, dialog_.modeIndex);
    CheckChoice(window, kModelButtons, dialog_.modelIndex);
    // The address control shows a whole address or none.
    const int* fields = dialog_.addressFields;
    // For example {192,168,1,300} fails on the last field, so the control is cleared rather than
    // set.
    bool whole = true;
    for (int field = 0; field < 4; ++field)
        whole = whole && fields[field] >= 0 && fields[field] <= 255;
    if (whole)
        SendDlgItemMessageW(window, IDC_SM_ADDRESS, IPM_SETADDRESS, 0,
                            MAKEIPADDRESS(fields[0], fields[1], fields[2], fields[3]));
    else
        SendDlgItemMessageW(window, IDC_SM_ADDRESS, IPM_CLEARADDRESS, 0, 0);
    SetDlgItemTextW(window, IDC_SM_PORT, Utf16(dialog_.portText).c_str());
}

// The port must read as an integer, or the operator is asked for one and
// the dialog stays open with the port field selected.
bool SmDialogWin32::Accept(HWND window)
{
    const HWND portField = GetDlgItem(window, IDC_SM_PORT);
    // The buffer is sized for the text plus its terminator; resize then trims it to the count
    // GetWindowTextW actually copied.
    std::wstring wide(static_cast<std::size_t>(GetWindowTextLengthW(portField)) + 1, L'\0');
    wide.resize(static_cast<std::size_t>(GetWindowTextW(portField, wide.data(),
                                                        static_cast<int>(wide.size()))));
    const std::string portText = Utf8(wide);
    int port = 0;
    if (!PortField::Parse(portText.c_str(), port)) {
        MessageBoxW(window, Utf16(PortField::kNotAnInteger).c_str(), L"TolvarICCard",
                    MB_OK | MB_ICONEXCLAMATION);
        SetFocus(portField);
        SendMessageW(portField, EM_SETSEL, 0, -1);
        return false;
    }
    // snprintf truncates to the model's fixed buffer and always terminates it.
    std::snprintf(dialog_.portText, sizeof dialog_.portText, "%s", portText.c_str());
    dialog_.notice = nullptr;
    dialog_.modeIndex = CheckedChoice(window, kModeButtons);
    dialog_.modelIndex = CheckedChoice(window, kModelButtons);
    // IPM_GETADDRESS packs the four fields with the first in the top byte; blank fields read as 0,
    // so a blank control gives 0.0.0.0.
    DWORD address = 0;
    SendDlgItemMessageW(window, IDC_SM_ADDRESS, IPM_GETADDRESS, 0,
                        reinterpret_cast<LPARAM>(&address));
    dialog_.addressFields[0] = FIRST_IPADDRESS(address);
    dialog_.addressFields[1] = SECOND_IPADDRESS(address);
    dialog_.addressFields[2] = THIRD_IPADDRESS(address);
    dialog_.addressFields[3] = FOURTH_IPADDRESS(address);
    return true;
}

}  // namespace platform
