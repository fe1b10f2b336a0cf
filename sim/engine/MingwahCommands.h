#pragma once

#include "CommandTable.h"

namespace sim {

// The issuing commands of Mingwah cards (COS 1.5), as the ciccard builders
// and the driver make them. Access conditions travel LH (lower bound in the
// high nibble) and are kept the engine's way round.
// - ERASE 80 0E 00 00: the whole card, MF included (erase condition, or the
//   MF under construction; 9000 on a blank card).
// - CREATE 80 E0 P1 00: P1 00 the MF (blank cards only), 01 a DDF or DF,
//   02 an elementary file (binary, linear, cyclic, variable with an 11-byte
//   header, key file of n keys of 25 bytes, reset information, purse); the
//   identifier leads the data. Directories take room from their parent and
//   are under construction (creation free) until finished.
// - FINISH 80 E0 P1 01 02 || identifier: P1 00 the MF, 01 a DDF or DF; the
//   current directory (6A82 otherwise); afterwards its create condition
//   applies. Finishing it again changes nothing.
// - WRITE KEY 80 D4 (WriteKeyCommand, conditions LH).
class MingwahCommands {
public:
    static void AddTo(CommandTable& table);
};

}  // namespace sim
