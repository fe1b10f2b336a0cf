#pragma once

#include <cstddef>
#include <cstdint>

// What the card work must know of a card operating-system family besides
// its driver: the facts that change the arguments and checks of a step
// common to every family. A family's own command sequences are named steps
// of the card work (CretSteps.cpp, LoadTecsunMasterKey, ...), not facts.
struct CardFamilyFacts {
    std::uint16_t cardType;  // the driver code (kCardWatchdata, ...)
    // The identifier a key file is created under, whatever the caller names.
    const char* keyFileId;
    // Cyclic, linear and directory-records files take their size length
    // first: "LLNN" for the caller's "NNLL".
    bool recordSizeLengthFirst;
    // How many hex digits of a new file's access rights the driver reads;
    // 0 when it reads none that the card work could check.
    std::size_t accessRightsDigits;
    // The access rights also carry the key that opens a new file, so every
    // file but a key file needs them; otherwise rights are checked only
    // when given.
    bool rightsCarryFileKey;
    // The reset information is written with the MF rather than after the
    // master key.
    bool resetFileWithMf;
    // Clearing authenticates with the blank-card key: the key given is
    // neither checked nor used.
    bool clearsWithBlankKey;

    // The facts of a driver code. Watchdata cards have none of the special
    // ones, so a code of no family gets the Watchdata facts.
    static const CardFamilyFacts& Of(std::uint16_t cardType);
};
