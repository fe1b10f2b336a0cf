#pragma once

#include "CardFamily.h"
#include "CommandTable.h"

namespace sim {

// The command table of each card family, built once: every CPU card and
// the PSAM start from the ISO file and security commands; each family (and
// the PSAM) adds its own operating system's commands on top; the memory
// card has its own small set.
class CommandSets {
public:
    static const CommandTable& For(CardFamily family);
};

}  // namespace sim
