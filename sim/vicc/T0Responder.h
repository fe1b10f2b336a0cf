#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "Response.h"

// Answers as a T=0 card does, for testing hosts against T=0 behaviour: an
// answer with data to a command that sent data comes as 61xx and is fetched
// with GET RESPONSE (00 C0 00 00 xx); a command that only expects data but
// names the wrong Le gets 6Cxx and is to be sent again with Le = xx.
// Disabled, it passes the card's answers through unchanged.
class T0Responder {
public:
    using Runner = std::function<std::optional<sim::Response>(const sim::Bytes&)>;

    explicit T0Responder(bool enabled) : enabled_(enabled) {}

    // The response APDU (data and status word) to send back.
    sim::Bytes Answer(const sim::Bytes& apdu, const Runner& run);
    // Forgets a waiting answer (power off, reset).
    void Clear() { pending_.reset(); }

private:
    bool enabled_;
    std::optional<sim::Response> pending_;
};
