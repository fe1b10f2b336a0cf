#pragma once

#include <memory>
#include <string>

#include "TolvarICCard.h"
#include "UiFrontEnd.h"

namespace platform {

// The one door through which the library talks to the operator. It hands
// each message and dialog to the current front end (the host's own when it
// registered one, else the one SICARD_UI or the session chooses) and
// appends every message to $SICARD_MESSAGE_LOG.
class OperatorUi {
public:
    // Plain OK box without icon.
    static void Show(const std::string& text);
    // OK box with the error icon.
    static void ShowError(const std::string& text);
    // System notice with an OK button, owned by no window.
    static void ShowNotice(const std::string& text);
    // OK/Cancel box with the information icon; true when OK was pressed.
    static bool Ask(const std::string& text);

    // Modal settings dialogs; true when closed with OK.
    static bool RunReaderDialog(TolvarReaderDialog& dialog);
    static bool RunSmDialog(TolvarSmDialog& dialog);

    // Installs a front end; null restores the default choice.
    static void SetFrontEnd(std::unique_ptr<UiFrontEnd> frontEnd);

    // The kind's name in the message log and the desktop helper's requests:
    // "plain", "error", "question" or "notice".
    static const char* KindName(TolvarMessageKind kind);

private:
    static int Message(TolvarMessageKind kind, const std::string& text);
    static UiFrontEnd& Current();
    static void AppendToLog(TolvarMessageKind kind, const std::string& text);
};

}  // namespace platform
