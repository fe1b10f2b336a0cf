#pragma once

#include <string>

namespace transport {

// The words of a PC/SC result code for the operator's diagnostics:
// pcsc-lite's own text, or the system's message text on Windows.
std::string PcscErrorText(long code);

}  // namespace transport
