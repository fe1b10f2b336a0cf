#pragma once

#include "CommandTable.h"

namespace sim {

// Security commands of the CPU cards and the PSAM: GET CHALLENGE (4 or 8
// random bytes, kept for the next authentication) and VERIFY (a PIN of the
// key files on the path from the current directory to the MF, with its
// error counter).
class SecurityCommands {
public:
    static void AddTo(CommandTable& table);
};

}  // namespace sim
