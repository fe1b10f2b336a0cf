#pragma once

#include <cstdint>

namespace sim {

// An access condition byte XY over the security state S (0..15) of the
// current directory: the condition holds when Y <= S <= X. F0 is free
// access; a byte whose lower bound exceeds its upper bound (EF, FF ...) is
// never satisfied.
class AccessCondition {
public:
    static constexpr std::uint8_t kFree = 0xF0;
    static constexpr std::uint8_t kNever = 0xEF;

    constexpr AccessCondition() = default;
    constexpr explicit AccessCondition(std::uint8_t value) : value_(value) {}

    // A condition written the other way round, LH (lower bound in the high
    // nibble), as Mingwah cards write them: 0F free, 2F after an
    // authentication, F0 never.
    static constexpr AccessCondition FromLowHigh(std::uint8_t lowHigh)
    {
        return AccessCondition(std::uint8_t((lowHigh << 4) | (lowHigh >> 4)));
    }

    constexpr std::uint8_t Value() const { return value_; }
    constexpr bool AllowedAt(std::uint8_t state) const
    {
        const std::uint8_t high = value_ >> 4;
        const std::uint8_t low = value_ & 0x0F;
        return low <= state && state <= high;
    }

private:
    std::uint8_t value_ = kFree;
};

}  // namespace sim
