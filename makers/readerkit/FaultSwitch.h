#pragma once

#include <string>

namespace readerkit {

// Faults a test can switch on for the reader stand-ins through the
// environment variable SICARD_READER_FAULT, a comma-separated list of:
//   open    opening a port fails
//   close   closing a port fails (the port stays open)
// The variable is read at every call, so a test can switch a fault off
// again. (A card taken out in the middle of work is the transport's own
// test switch, SICARD_SIM_REMOVE_AFTER.)
class FaultSwitch {
public:
    static bool Active(const std::string& fault);
};

}  // namespace readerkit
