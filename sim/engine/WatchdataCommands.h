#pragma once

#include "CommandTable.h"

namespace sim {

// The issuing commands of Watchdata cards (COS 2.9), as the qtzcos
// builders make them: ERASE 80 0E (the current directory's contents),
// CREATE FILE 80 E0 (directories, elementary files, key files, the
// reset-information file and the purse) and WRITE KEY 80 D4.
class WatchdataCommands {
public:
    static void AddTo(CommandTable& table);
};

}  // namespace sim
