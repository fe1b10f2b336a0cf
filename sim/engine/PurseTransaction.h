#pragma once

#include <cstdint>

#include "CommandApdu.h"

namespace sim {

// A purse transaction a card has initialised and not yet completed: what
// INITIALIZE FOR LOAD or FOR PURCHASE fixed, kept while the card is powered
// for the CREDIT or DEBIT that must follow. Any completion attempt, a new
// INITIALIZE or a reset ends it.
struct PurseTransaction {
    enum class Kind { None, Load, Purchase };

    Kind kind = Kind::None;
    Bytes amount;       // 4 bytes (a purchase: amount 1, 2 and 3, 12 bytes)
    Bytes terminal;     // 6 bytes
    Bytes random;       // the card's 4 random bytes
    Bytes counter;      // the counter of this transaction, 2 bytes
    Bytes sessionKey;   // load: SESLK; a purchase's key is made at DEBIT
    Bytes purseKey;     // purchase: the card's DPK
    Bytes tacKey;       // the DTK, 16 bytes

    void Clear() { *this = PurseTransaction{}; }
};

}  // namespace sim
