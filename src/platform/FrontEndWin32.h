#pragma once

#include "UiFrontEnd.h"

namespace platform {

// The Windows front end: the system's message boxes (UTF-8 texts shown as
// UTF-16) and the two settings dialogs as modal dialogs from the library's
// own templates, owned by the calling thread's active window.
class FrontEndWin32 final : public UiFrontEnd {
public:
    int MessageBox(TolvarMessageKind kind, const std::string& text) override;
    int ReaderDialog(TolvarReaderDialog& dialog) override;
    int SmDialog(TolvarSmDialog& dialog) override;
};

}  // namespace platform
