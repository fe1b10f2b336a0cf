#pragma once

#include "CommandTable.h"

namespace sim {

// ISO 7816-4 file commands of the CPU cards and the PSAM: SELECT by file
// identifier or DF name, READ / UPDATE BINARY, READ / UPDATE / APPEND
// RECORD, each under the file's access conditions.
class FileCommands {
public:
    static void AddTo(CommandTable& table);
};

}  // namespace sim
