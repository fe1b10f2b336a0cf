#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Card.h"

// One step of a scripted exchange with a simulated card: the command as hex
// text, the status word it must get and, when given, the answer data (hex)
// or just its length.
struct ApduStep {
    const char* apdu;
    std::uint16_t sw;
    const char* data = nullptr;  // expected data as hex; nullptr: not checked
    int length = -1;             // expected data length; -1: not checked
};

// Runs the steps in order on a powered card and reports every step whose
// answer differs, naming the step.
void RunScript(sim::Card& card, const std::vector<ApduStep>& steps);

// Sends one command given as hex text.
sim::Response Send(sim::Card& card, const std::string& apduHex);
