#include "DefaultFrontEnd.h"

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool DefaultFrontEnd::WantsDesktop()
{
    const char* choice = std::getenv("SICARD_UI");
    if (choice != nullptr && *choice != '\0')
        return std::strcmp(choice, "desktop") == 0;
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

UiFrontEnd& DefaultFrontEnd::Chosen()
{
    return WantsDesktop() ? static_cast<UiFrontEnd&>(desktop_) : headless_;
}

int DefaultFrontEnd::MessageBox(TolvarMessageKind kind, const std::string& text)
{
    return Chosen().MessageBox(kind, text);
}

int DefaultFrontEnd::ReaderDialog(TolvarReaderDialog& dialog) { return Chosen().ReaderDialog(dialog); }

int DefaultFrontEnd::SmDialog(TolvarSmDialog& dialog) { return Chosen().SmDialog(dialog); }

}  // namespace platform
