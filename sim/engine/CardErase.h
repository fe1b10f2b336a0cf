#pragma once

#include "CardFile.h"
#include "CardSession.h"
#include "CommandTable.h"

namespace sim {

// Erasing a card during issuing, and the initialisation command BF C8 that
// must follow an erase before the card takes a new file system.
class CardErase {
public:
    // Removes every file of `directory`, which stays with its own
    // attributes and becomes current (its security state kept).
    static void Contents(CardSession& session, CardFile& directory);
    // Removes the whole file system, MF included: the card is blank again.
    static void WholeCard(CardSession& session);

    // BF C8 00 00 0F: accepted once after an erase in the same session
    // (6985 otherwise, so an initialisation reports a refused erase);
    // answers 15 bytes: the serial number (6), the free space of the MF (2;
    // 0000 without an MF, FFFF when not accounted) and 7 zero bytes.
    static void AddTo(CommandTable& table);
};

}  // namespace sim
