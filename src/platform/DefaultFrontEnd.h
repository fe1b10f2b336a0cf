#pragma once

#include "UiFrontEnd.h"

namespace platform {

// The front end used while no host has registered its own: on Linux windows
// in a graphical session, else headless (SessionFrontEnd); on Windows the
// system's message boxes and the library's own dialogs.
UiFrontEnd& DefaultFrontEnd();

}  // namespace platform
