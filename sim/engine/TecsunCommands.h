#pragma once

#include "CommandTable.h"

namespace sim {

// The issuing commands of TECSUN cards (COS 1.3), as the tedll builders and
// the library make them:
// - ERASE 80 0E 00 00: the whole card, MF included (the MF's erase
//   condition; 9000 on a blank card).
// - CREATE 80 E0 fid: 38 || size || create || erase || name makes the MF
//   (fid 3F00, blank cards only) or a directory, whose size is the room for
//   its own elementary files (directories come from the card's memory);
//   type || size || access mode || condition 1 || condition 2 || SFI makes
//   an elementary file (record sizes length first; variable records take
//   one byte each beyond their data; key files 26 bytes a key); the reset
//   information and the purse.
// - WRITE KEY 80 D4 (WriteKeyCommand), and the master key the library
//   writes itself: 80 D4 01 00 13 || 00 00 00 || key, the EXK 00 of the
//   current directory (usage F0, change F2, next state 2, failures not
//   counted), told apart by Lc 13 and a first data byte 00.
class TecsunCommands {
public:
    static void AddTo(CommandTable& table);
};

}  // namespace sim
