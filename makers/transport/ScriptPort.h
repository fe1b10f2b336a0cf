#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Transport.h"
#include "TransportConfig.h"

namespace transport {

// The `script` transport, for tests that pin the bytes on the wire: each
// slot replays a script file and records every command APDU it receives.
//
// Script file: one item a line, blank lines and lines starting with # left
// out. The first item is the answer to reset (hex); each further item
// answers one command, in order: the status word (4 hex digits), then
// optionally a space and the response data (hex), e.g. "9000 0102030405060708"
// or "6A82". Once the answers are used up every command gets 9000 and no data.
// A slot whose script file does not exist is empty.
//
// Record file: every command APDU the slot receives is appended to it as one
// line of upper-case hex, in order; the file is emptied when the port opens.
// It lies beside the script as "<script>.sent" unless named by
// SICARD_SCRIPT_<PORT>_<SLOT>_SENT. It holds the commands in clear, keys
// included: it is a test facility, never for cards in use.
class ScriptPort : public Port {
public:
    // Null (after a diagnostic) when a script cannot be read or is malformed.
    static std::unique_ptr<ScriptPort> Open(const PortConfig& config);

    int Reset(Slot slot, std::vector<std::uint8_t>& atr) override;
    int Present(Slot slot) override;
    int Transmit(Slot slot, const std::uint8_t* apdu, std::size_t length,
                 std::vector<std::uint8_t>& response) override;
    void PowerOff(Slot slot) override;

private:
    struct Answer {
        int status = kOk;
        std::vector<std::uint8_t> data;
    };
    struct SlotScript {
        bool present = false;
        bool powered = false;
        std::vector<std::uint8_t> atr;
        std::deque<Answer> answers;
        std::string recordPath;
    };

    ScriptPort() = default;
    static bool Load(const std::string& scriptPath, SlotScript& script, std::string& error);
    SlotScript& State(Slot slot) { return slots_[static_cast<int>(slot)]; }

    std::array<SlotScript, 2> slots_;
};

}  // namespace transport
