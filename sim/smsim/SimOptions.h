#pragma once

#include <string>

#include "Session.h"

namespace smsim {

// What the simulator plays: a "三零所" machine, a "五十六所" machine, or a
// front-end host in front of a "五十六所" machine.
enum class Mode { kMachine30, kMachine56, kFrontEnd56 };

// The command line of sicard-smsim.
struct SimOptions {
    Mode mode = Mode::kMachine30;
    int port = 0;                 // 0: the system chooses; the port is printed
    std::string keySetPath;       // empty: the default key set
    std::string recordPath;       // empty: requests are not recorded
    bool watchStdin = false;      // end when standard input reaches its end
    Faults faults;

    // Reads argv; false with a reason in `error` for a bad command line.
    bool Parse(int argc, char** argv, std::string& error);
    static const char* Usage();
    static const char* ModeName(Mode mode);
};

}  // namespace smsim
