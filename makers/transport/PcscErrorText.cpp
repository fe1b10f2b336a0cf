#include "PcscErrorText.h"

#ifdef SICARD_HAVE_PCSC  // a build without pcsc-lite has no pcsc transport to explain

#include <winscard.h>

namespace transport {

std::string PcscErrorText(long code)
{
    return pcsc_stringify_error(static_cast<LONG>(code));
}

}  // namespace transport

#endif
