#pragma once

#include <optional>

#include "DialogWire.h"
#include "HeadlessFrontEnd.h"
#include "UiFrontEnd.h"

namespace platform {

// The front end of a graphical session: every message box and settings
// dialog is a real window shown by the sicard-dialog helper, which the
// library starts and waits for, as a modal box blocks its caller. A helper
// that cannot show its window leaves the answer to the headless behaviour
// (with one line on stderr saying why); one that ends while its window is
// open counts as Cancel.
class DesktopFrontEnd final : public UiFrontEnd {
public:
    int MessageBox(TolvarMessageKind kind, const std::string& text) override;
    int ReaderDialog(TolvarReaderDialog& dialog) override;
    int SmDialog(TolvarSmDialog& dialog) override;

    // The caption of the library's message boxes.
    static constexpr const char* kCaption = "TolvarICCard";

private:
    // The helper's answer; nullopt when no window could be shown.
    std::optional<DialogWire> Exchange(const DialogWire& request);

    HeadlessFrontEnd fallback_;
};

}  // namespace platform
