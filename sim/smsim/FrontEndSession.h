#pragma once

#include "Session56.h"

namespace smsim {

// A front-end host standing in front of a "五十六所" machine: it answers
// "READIK" with the IK index character and the IK encrypted under the link
// key (32 hex digits), and passes every other request to the machine.
class FrontEndSession final : public Session56 {
public:
    using Session56::Session56;
    std::optional<Bytes> Answer(const Bytes& request) override;
};

}  // namespace smsim
