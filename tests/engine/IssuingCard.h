#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ApduScript.h"
#include "Card.h"

namespace oracle {
// The bytes of a hex text written in a test; a failure when it is not hex.
sim::Bytes Hex(const std::string& text);
}  // namespace oracle

// A key of a type, identifier and value, everything else as a new key has it.
sim::CardKey NewKey(sim::KeyType type, std::uint8_t id, const sim::Bytes& value);

// A powered simulated card for issuing scripts. Every refusal must leave
// the card image byte-identical and unmarked; the runner checks that for
// each step whose status word is neither 9000 nor 63Cx / 6300 (a spent try).
class IssuingCard {
public:
    explicit IssuingCard(sim::CardImage image);

    sim::Response Send(const std::string& apduHex);
    sim::Response Send(const sim::Bytes& apdu);
    void Run(const std::vector<ApduStep>& steps);
    void PowerCycle() { card.PowerOn(); }
    // The image as JSON text, key values included.
    std::string Snapshot() const;

    // GET CHALLENGE of `length` bytes (00 84, or the CRET 80 CC for 4).
    sim::Bytes Challenge(std::uint8_t cla, std::uint8_t ins, std::size_t length);
    // EXTERNAL AUTHENTICATE, 8-byte form: the challenge encrypted under `key`.
    sim::Response Authenticate(std::uint8_t keyId, const sim::Bytes& key);
    // EXTERNAL AUTHENTICATE, 16- or 17-byte form: E = DES_T(R), T = 3DES_key(R).
    sim::Response AuthenticateWithChallenge(std::uint8_t keyId, const sim::Bytes& key,
                                            std::optional<std::uint8_t> extra = std::nullopt);
    // The CRET 84 C6 command (P1 00 replacement, 01 check) carrying `key`,
    // protected under `protecting` and a fresh 80 CC challenge; `spoilMac`
    // flips a MAC bit.
    // The card's answer must be the first 4 bytes of the DES MAC under the
    // session key over the 4 MAC bytes sent: kept in `cretAnswer`.
    sim::Response CretTransportKey(std::uint8_t p1, const sim::Bytes& protecting,
                                   const sim::Bytes& key, bool spoilMac = false);
    // The CRET protected key installation 84 D4 01 00: attributes B (7
    // bytes) and the key encrypted under T = 3DES_protecting(R), R a fresh
    // 8-byte challenge, with the MAC under T over the header and E.
    sim::Response CretInstallKey(const sim::Bytes& protecting, const sim::Bytes& attributes,
                                 const sim::Bytes& key, bool spoilMac = false);

    sim::Card card;
    sim::Bytes cretAnswer;
};
