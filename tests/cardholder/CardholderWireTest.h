#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CardholderCalls.h"
#include "ScriptedHost.h"

// The library over scripted cards. A PSAM answers only once it has been
// reset, which PSAM_ReadFile does: StartWithPsam reads the terminal number
// first, as a counter application does, and PsamCommands leaves that out.
class CardholderWireTest : public ::testing::Test {
public:
    using Strings = std::vector<std::string>;

protected:
    // The reader asks a card that is not a processor card for its
    // memory-card reset bytes with REQUEST ICC.
    static constexpr const char* kMemoryRequest = "9000 92231091";
    static constexpr const char* kMemoryRequestApdu = "2012010100";

    void StartWithPsam(const Strings& user, const Strings& psam)
    {
        Strings script{"9000", "9000 000000000001"};
        script.insert(script.end(), psam.begin(), psam.end());
        host.SetPsam(script);
        host.Start(ScriptedHost::kWatchdataAtr, user);
        std::uint8_t terminal[256] = {};
        ASSERT_EQ(calls.PsamReadFile("0016", 1, "0000", "06", terminal), 1);
    }

    Strings PsamCommands() const
    {
        const Strings sent = host.SentToPsam();
        return sent.size() < 2 ? Strings{} : Strings(sent.begin() + 2, sent.end());
    }

    ScriptedHost host;
    CardholderCalls<ScriptedHost> calls{host};
};
