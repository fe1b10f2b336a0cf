#pragma once

#include <cstdint>
#include <string>

#include "trace/TraceFile.h"

// The command trace of one command-string batch: each APDU sent and each
// answer received, one line each, after the time and the port and slot of
// the exchange:
//   2026-12-12T10:15:00.123Z COM1 user > 805C000204
//   2026-12-12T10:15:00.131Z COM1 user < 9000 000003E8
// The answer line holds the status word, then the response data when the
// status word is 9000. Secrets are hidden as TraceMask says. When tracing
// is off nothing is formatted.
class CommandTrace {
public:
    CommandTrace(const std::string& port, std::uint8_t slot);

    void Command(const std::uint8_t* apdu, std::uint8_t length) const;
    void Answer(const std::uint8_t* apdu, std::uint8_t length, int status,
                const std::uint8_t* response, std::uint8_t responseLength) const;
    // A batch refused before anything was sent, and why.
    void Refused(const char* reason) const;

private:
    void Line(const char* direction, const std::string& text) const;

    TraceFile file_;
    bool on_;
    std::string where_;  // "COM1 user"
};
