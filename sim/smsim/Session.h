#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace smsim {

using Bytes = std::vector<std::uint8_t>;

// Switches that make the simulator misbehave the way a faulty machine
// would, for tests of the library's checks.
struct Faults {
    bool badMac = false;          // wrong check values and MACs in key answers
    bool closeOnReadIk = false;   // a front-end host closes the connection on READIK
    int truncate = 0;             // > 0: every answer is cut to this many bytes
    bool noAnswer = false;        // requests are read and never answered
};

// The conversation with one connected client: each request (what one
// receive delivered) gets one answer; nullopt closes the connection.
class Session {
public:
    virtual ~Session() = default;
    virtual std::optional<Bytes> Answer(const Bytes& request) = 0;
};

}  // namespace smsim
