#pragma once

#include "CommandApdu.h"

namespace sim {

// What the PSAM keeps between its commands while powered: the working key
// its key set-up (BF DE) leaves for the next DES computation, and the
// purchase whose MAC1 it issued, for checking the card's MAC2.
struct PsamState {
    Bytes workingKey;       // 8 bytes, empty before any set-up
    Bytes purchaseKey;      // SESPK of the last MAC1, empty when none
    Bytes purchaseAmount;   // amount 1 of that purchase, 4 bytes

    void Clear() { *this = PsamState{}; }
};

}  // namespace sim
