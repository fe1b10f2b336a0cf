/*
 * Returns one function-local SessionFrontEnd, built on first call and shared by every caller.
 */
#include "DefaultFrontEnd.h"

#include "SessionFrontEnd.h"

namespace platform {

UiFrontEnd& DefaultFrontEnd()
{
    static SessionFrontEnd session;
    return session;
}

}  // namespace platform
