#pragma once

#include "DesktopFrontEnd.h"
#include "HeadlessFrontEnd.h"
#include "UiFrontEnd.h"

namespace platform {

// The Linux front end used while the host registered none. SICARD_UI chooses:
// "desktop" shows real windows, "headless" (and "terminal", which names
// sicard's own front end) answers without an operator. Unset, a graphical
// session (DISPLAY or WAYLAND_DISPLAY) means desktop and its absence
// headless. The choice is made again for every message, so a host may
// change the environment between calls.
class SessionFrontEnd final : public UiFrontEnd {
public:
    int MessageBox(TolvarMessageKind kind, const std::string& text) override;
    int ReaderDialog(TolvarReaderDialog& dialog) override;
    int SmDialog(TolvarSmDialog& dialog) override;

    static bool WantsDesktop();

private:
    UiFrontEnd& Chosen();

    HeadlessFrontEnd headless_;
    DesktopFrontEnd desktop_;
};

}  // namespace platform
