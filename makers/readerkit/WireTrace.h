#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "transport/Transport.h"

namespace readerkit {

// Records what crosses a stand-in's maker interface, for tests that pin the
// exact bytes: when SICARD_READER_TRACE names a file, each command and
// answer is appended as one line "<maker> <port> <user|psam> <>|<> <HEX>".
// Secrets are hidden by the same rule as the card library's own trace
// (TraceMask): the data of a command that carries one, and the data of its
// answer, are written as "**" per byte, and so is a frame's check byte
// after them, which would betray them.
class WireTrace {
public:
    // `bytes` is what the maker's function received; the APDU starts at
    // `apduAt` (3 in a T=1 block).
    static void Command(const char* maker, const std::string& port, transport::Slot slot,
                        const std::uint8_t* bytes, std::size_t length, std::size_t apduAt = 0);
    // `bytes` is what the maker's function answered to `apdu`: the response
    // data at `dataAt`, `dataLength` bytes, then the status word, then
    // whatever the frame adds.
    static void Answer(const char* maker, const std::string& port, transport::Slot slot,
                       const std::uint8_t* apdu, std::size_t apduLength,
                       const std::uint8_t* bytes, std::size_t length, std::size_t dataAt,
                       std::size_t dataLength);

private:
    static void Append(const char* maker, const std::string& port, transport::Slot slot,
                       const char* direction, const std::string& hex);
};

}  // namespace readerkit
