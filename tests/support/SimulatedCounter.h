#pragma once

#include <string>

#include "SimulatedPort.h"

// A counter on simulated devices: a user card and a PSAM in port COM1 (sim
// transport), made with sicard-sim as an operator would, and the card
// library loaded as a host loads it.
class SimulatedCounter : public SimulatedPort {
public:
    // Puts a new card made with `sicard-sim new <options>` in the user-card
    // slot.
    void NewUserCard(const std::string& options);
    // As NewUserCard and NewPsam, false when sicard-sim refuses the options.
    bool TryNewCards(const std::string& userOptions, const std::string& psamOptions);
    // True when a message reports that the card does not know a command.
    bool CommandUnknown() const;
    // The image file of the user card, and its contents byte for byte.
    std::string UserCardFile() const { return File(kUserFile); }
    std::string UserCardImage() const;
};
