/*
 * Windows SleepMilliseconds, passing the count straight to Win32 Sleep.
 */
#include "Sleep.h"

#include <windows.h>

namespace platform {

void SleepMilliseconds(unsigned milliseconds) { ::Sleep(milliseconds); }

}  // namespace platform
