#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How long an exchange takes on a card's contacts at the speed every card
// starts at: ISO 7816-3, T=0, 9600 bit/s, 12 ETU a character (start bit,
// 8 data bits, parity, the minimum 2 ETU guard time).
namespace wire {

constexpr double kBitsPerSecond = 9600.0;
constexpr double kEtuPerCharacter = 12.0;

// One command as the reader sends it and the answer it returns (data and
// status word), as a host's reader library sees them: T=0 completions
// (GET RESPONSE after 61xx) already folded in.
struct Exchange {
    std::vector<std::uint8_t> command;  // only the header must be real bytes
    std::size_t answerLength = 0;       // data plus SW1 SW2
};

// Characters on the line for one exchange under T=0: the 5-byte header
// (P3 = 00 for a command without Lc or Le), a procedure byte before data
// goes either way, the data, the status word; a command that carries data
// and gets data back takes a 61xx, a GET RESPONSE header, its procedure
// byte, the data and the final status word.
std::size_t T0Characters(const Exchange& exchange);

// Seconds on the line for a number of characters (answers to reset count
// at the same rate).
inline double Seconds(std::size_t characters)
{
    return static_cast<double>(characters) * kEtuPerCharacter / kBitsPerSecond;
}

// Characters of a whole conversation, plus `resetCharacters` for the
// answers to reset inside it.
std::size_t T0Characters(const std::vector<Exchange>& exchanges, std::size_t resetCharacters = 0);

}  // namespace wire
