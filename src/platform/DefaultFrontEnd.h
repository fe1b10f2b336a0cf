#pragma once

#include "UiFrontEnd.h"

namespace platform {

// The front end used while no host has registered its own: headless on
// Linux, the system's message boxes and the library's own dialogs on Windows.
UiFrontEnd& DefaultFrontEnd();

}  // namespace platform
