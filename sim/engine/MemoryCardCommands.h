#pragma once

#include "CommandTable.h"

namespace sim {

// The command set of the synchronous memory card, as the readers pass it:
// 20 12 01 01 00 (request ICC: a warm reset, answering the reset bytes),
// 00 B0 (read from a byte address), 00 20 (present the 2-byte security
// code), 00 24 (change the code). A presented code stays valid until
// power-off. Three wrong presentations lock the code for good; reading
// stays possible.
class MemoryCardCommands {
public:
    static void AddTo(CommandTable& table);
};

}  // namespace sim
