/*
 * Routes every message box and dialog to the headless or desktop front end, choosing anew on each
 * call from the environment.
 */
#include "SessionFrontEnd.h"

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// An empty value counts as unset.
bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool SessionFrontEnd::WantsDesktop()
{
    const char* choice = std::getenv("SICARD_UI");
    // A non-empty SICARD_UI overrides the session check; any value other than exactly "desktop"
    // selects headless.
    if (choice != nullptr && *choice != '\0')
        return std::strcmp(choice, "desktop") == 0;
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

UiFrontEnd& SessionFrontEnd::Chosen()
{
    return WantsDesktop() ? static_cast<UiFrontEnd&>(desktop_) : headless_;
}

int SessionFrontEnd::MessageBox(TolvarMessageKind kind, const std::string& text)
{
    return Chosen().MessageBox(kind, text);
}

int SessionFrontEnd::ReaderDialog(TolvarReaderDialog& dialog) { return Chosen().ReaderDialog(dialog); }

int SessionFrontEnd::SmDialog(TolvarSmDialog& dialog) { return Chosen().SmDialog(dialog); }

}  // namespace platform
