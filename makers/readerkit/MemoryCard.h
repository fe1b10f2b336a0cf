#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "PortTable.h"

namespace readerkit {

// The memory-card commands the readers send to a card without operating
// system in the user-card slot (a 2-byte security code protects it):
//   20 12 01 01 00              request the card, answer its reset bytes
//   00 B0 P1 P2 Le              read Le bytes from address P1 P2
//   00 20 00 00 02 code         present the security code
//   00 24 00 00 05 02 old new   replace the security code
// Each APDU is recorded in the wire trace under the maker's name.
class MemoryCard {
public:
    explicit MemoryCard(const char* maker) : maker_(maker) {}

    // Powers the user-card slot and requests a memory card: kOk with its
    // answer when one is there, kNoCard for an empty slot, the card's status
    // word when the card is not a memory card, kFailure otherwise.
    int Request(OpenPort& open, std::vector<std::uint8_t>& answer) const;
    // Reads `length` bytes from `address` into `data`, in pieces a short
    // APDU can carry. Refuses (kFailure) a negative address or length, a
    // range beyond 64 KiB, and a card that answers fewer bytes than asked.
    int Read(OpenPort& open, int address, int length, std::uint8_t* data) const;
    // Presents the code; the card remembers it until the next reset.
    int Verify(OpenPort& open, const std::array<std::uint8_t, 2>& code) const;
    // Replaces the code presented since the last reset with `newCode`;
    // kFailure (nothing sent) when no code was presented.
    int Change(OpenPort& open, const std::array<std::uint8_t, 2>& newCode) const;

    // A security code given as text: exactly `length` == 4 hex digits.
    static std::optional<std::array<std::uint8_t, 2>> ParseCode(const char* text, int length);

private:
    int Send(OpenPort& open, const std::vector<std::uint8_t>& apdu,
             std::vector<std::uint8_t>& response) const;

    const char* maker_;
};

}  // namespace readerkit
