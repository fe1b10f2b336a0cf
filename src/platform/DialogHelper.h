#pragma once

#include <string>

#include "DialogWire.h"

namespace platform {

// Runs the sicard-dialog helper program for one message or dialog and waits
// for it, so that no toolkit ever enters the host's process. The request goes
// to the helper's standard input, the answer comes back on its standard
// output (docs/desktop.md has the format). The helper is looked up like the
// makers' libraries: the folders of SICARD_DRIVER_PATH, the folder holding
// the card library, then the libexec folders beside that folder.
class DialogHelper {
public:
    enum class Status {
        NotShown,  // no helper, or it ended before showing a window
        Died,      // it showed its window but ended without an answer
        Answered,
    };
    struct Result {
        Status status = Status::NotShown;
        DialogWire answer;
        std::string problem;  // why nothing was shown, for the operator's log
    };

    static Result Run(const DialogWire& request);
    // The helper's path; empty when none is found.
    static std::string Locate();
};

}  // namespace platform
