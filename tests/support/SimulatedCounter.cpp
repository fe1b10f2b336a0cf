/*
 * Adds user-card helpers on top of SimulatedPort's sicard-sim and host plumbing.
 */
#include "SimulatedCounter.h"

#include <stdexcept>

#include "TempDir.h"

void SimulatedCounter::NewUserCard(const std::string& options)
{
    NewCard(options, kUserFile);
}

bool SimulatedCounter::TryNewCards(const std::string& userOptions,
                                   const std::string& psamOptions)
{
    try {
        // The user card is made first, so if the PSAM options are refused, the new user card stays
        // in its slot.
        NewUserCard(userOptions);
        NewPsam(psamOptions);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

bool SimulatedCounter::CommandUnknown() const
{
    for (const auto& message : host_->messages) {
        // Looks for status 6D00, written in lower-case hex, in the recorded message texts.
        if (message.text.find("0x6d00") != std::string::npos)
            return true;
    }
    return false;
}

std::string SimulatedCounter::UserCardImage() const
{
    return ReadFile(UserCardFile());
}
