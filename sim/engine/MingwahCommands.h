#pragma once

#include "CommandTable.h"

namespace sim {

// The directory-finishing command of Mingwah cards (COS 1.5) that the
// library composes itself: 80 E0 P1 01 02 || file identifier, P1 00 for
// the MF (identifier 3F00), 01 for a DDF or DF. It names the current
// directory (6A82 otherwise; 6A86 for another P1 or P2) and ends its
// issuing: no more files can be created in it (6985); finishing it again
// changes nothing.
class MingwahCommands {
public:
    static void AddTo(CommandTable& table);
};

}  // namespace sim
