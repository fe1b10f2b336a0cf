#include "FrontEndWin32.h"

#include <windows.h>

#include "ReaderDialogWin32.h"
#include "SmDialogWin32.h"
#include "Utf16Win32.h"

// The interface's MessageBox is not the Windows macro of that name.
#undef MessageBox

namespace platform {
namespace {

// The caption of the library's message boxes.
constexpr wchar_t kCaption[] = L"TolvarICCard";

UINT StyleOf(TolvarMessageKind kind)
{
    switch (kind) {
    case TOLVAR_MESSAGE_ERROR: return MB_OK | MB_ICONERROR;
    case TOLVAR_MESSAGE_QUESTION: return MB_OKCANCEL | MB_ICONINFORMATION;
    case TOLVAR_MESSAGE_NOTICE: return MB_OK | MB_SYSTEMMODAL | MB_SETFOREGROUND;
    case TOLVAR_MESSAGE_PLAIN: break;
    }
    return MB_OK;
}

}  // namespace

int FrontEndWin32::MessageBox(TolvarMessageKind kind, const std::string& text)
{
    // A system notice belongs to no window; the others are modal to the
    // host's window that is active on this thread.
    const HWND owner = kind == TOLVAR_MESSAGE_NOTICE ? nullptr : GetActiveWindow();
    const int pressed = MessageBoxW(owner, Utf16(text).c_str(), kCaption, StyleOf(kind));
    return pressed == IDOK ? TOLVAR_ANSWER_OK : TOLVAR_ANSWER_CANCEL;
}

int FrontEndWin32::ReaderDialog(TolvarReaderDialog& dialog)
{
    return ReaderDialogWin32(dialog).Run(GetActiveWindow()) ? TOLVAR_ANSWER_OK
                                                            : TOLVAR_ANSWER_CANCEL;
}

int FrontEndWin32::SmDialog(TolvarSmDialog& dialog)
{
    return SmDialogWin32(dialog).Run(GetActiveWindow()) ? TOLVAR_ANSWER_OK : TOLVAR_ANSWER_CANCEL;
}

}  // namespace platform
