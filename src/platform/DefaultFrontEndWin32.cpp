/*
 * Returns one function-local FrontEndWin32, built on first call and shared by every caller.
 */
#include "DefaultFrontEnd.h"

#include "FrontEndWin32.h"

namespace platform {

UiFrontEnd& DefaultFrontEnd()
{
    static FrontEndWin32 native;
    return native;
}

}  // namespace platform
