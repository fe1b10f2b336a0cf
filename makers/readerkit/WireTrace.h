#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "transport/Transport.h"

namespace readerkit {

// Records what crosses a stand-in's maker interface, for tests that pin the
// exact bytes: when SICARD_READER_TRACE names a file, each command and
// answer is appended as one line "<maker> <port> <user|psam> <>|<> <HEX>".
// The data of commands that carry secrets (PIN verification and change,
// key writing, retry-counter reset) is written as "**" per byte, so no PIN
// or key ever reaches the trace.
class WireTrace {
public:
    // `apduAt` is where the APDU starts inside `bytes` (3 in a T=1 block).
    static void Command(const char* maker, const std::string& port, transport::Slot slot,
                        const std::uint8_t* bytes, std::size_t length, std::size_t apduAt = 0);
    static void Answer(const char* maker, const std::string& port, transport::Slot slot,
                       const std::uint8_t* bytes, std::size_t length);

private:
    static void Append(const char* maker, const std::string& port, transport::Slot slot,
                       const char* direction, const std::string& hex);
};

}  // namespace readerkit
