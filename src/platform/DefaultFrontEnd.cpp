#include "DefaultFrontEnd.h"

#include "HeadlessFrontEnd.h"

namespace platform {

UiFrontEnd& DefaultFrontEnd()
{
    static HeadlessFrontEnd headless;
    return headless;
}

}  // namespace platform
