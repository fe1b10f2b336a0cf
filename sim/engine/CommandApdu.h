#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

using Bytes = std::vector<std::uint8_t>;

// One short command APDU (ISO 7816-4 cases 1 to 4). Extended lengths are
// not supported by the simulated cards.
struct CommandApdu {
    std::uint8_t cla = 0;
    std::uint8_t ins = 0;
    std::uint8_t p1 = 0;
    std::uint8_t p2 = 0;
    Bytes data;                        // command data (empty when no Lc)
    std::optional<std::size_t> le;     // expected length; Le = 00 reads as 256

    // Splits the bytes into header, data and Le; nullopt when the lengths do
    // not add up (the card answers 6700).
    static std::optional<CommandApdu> Parse(const Bytes& bytes);

    // P1 P2 as one 16-bit value.
    unsigned P1P2() const { return (unsigned(p1) << 8) | p2; }
};

}  // namespace sim
