#pragma once

#include "KeySet.h"
#include "Session.h"

namespace smsim {

// A "三零所" encryption machine: binary requests of a 12-byte header
// (command code, 8 zero bytes, key index) and their fields; answers begin
// with "A" and the echoed command code, or with "E" and an error code in
// byte 9.
class Session30 final : public Session {
public:
    Session30(const keyset::KeySet& keys, const Faults& faults);
    std::optional<Bytes> Answer(const Bytes& request) override;

    // Error codes of byte 9.
    static constexpr std::uint8_t kMalformed = 0x81;
    static constexpr std::uint8_t kUnknownCommand = 0x82;
    static constexpr std::uint8_t kUnknownKey = 0x85;
    static constexpr std::uint8_t kWrongUsage = 0x86;

private:
    Bytes KeyToken(const Bytes& request);       // B0 A0
    Bytes KeyForToken(const Bytes& request);    // B0 13
    Bytes WholeKey(const Bytes& request);       // B0 61
    Bytes ProcessKey(const Bytes& request);     // B0 91
    // The diversification factors of a request: `count` (1 or 2) factors
    // from `offset`; empty when the count does not fit the request length.
    std::vector<Bytes> Factors(const Bytes& request, std::size_t countAt, std::size_t offset) const;
    Bytes Good(const Bytes& request, std::size_t length) const;
    Bytes Error(const Bytes& request, std::uint8_t code) const;
    Bytes CheckValue(const Bytes& key) const;

    const keyset::KeySet& keys_;
    Faults faults_;
};

}  // namespace smsim
