#pragma once

#include "CommandTable.h"

namespace sim {

// APPLICATION BLOCK 84 1E 00 01 04 + MAC of the user cards: the MAC is the
// DES MAC over 84 1E 00 01 04 under T = 3DES_STK(R), R the card's last
// 8-byte challenge and STK the nearest application-maintenance key (the
// key the PSAM diversifies for the card). Right: the current directory is
// blocked for good. Wrong: 6988, nothing changes.
//
// A blocked directory, and everything below it, answers 6A81 to every
// command but SELECT (so the application can still be selected and seen).
class ApplicationBlock {
public:
    static void AddTo(CommandTable& table);
    // The 6A81 guard of blocked applications.
    static std::uint16_t Guard(CardSession& session, const CommandApdu& apdu);
};

}  // namespace sim
