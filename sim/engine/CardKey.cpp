/*
 * Handles key error counting and maps key types to the three-letter codes that card images use. A
 * failed presentation calls SpendTry and a successful one calls RestoreTries. A maxTries of 0
 * turns counting off.
 */
#include "CardKey.h"

#include <array>
#include <utility>

namespace sim {

namespace {

constexpr std::array<std::pair<KeyType, std::string_view>, 9> kCodes{{
    {KeyType::Exk, "EXK"},
    {KeyType::Pin, "PIN"},
    {KeyType::Puk, "PUK"},
    {KeyType::Stk, "STK"},
    {KeyType::Irk, "IRK"},
    {KeyType::Dsk, "DSK"},
    {KeyType::Dtk, "DTK"},
    {KeyType::Dpk, "DPK"},
    {KeyType::Dlk, "DLK"},
}};

}  // namespace

std::uint16_t CardKey::SpendTry()
{
    if (maxTries == 0) {
        // Uncounted keys answer 6300 and leave triesLeft unchanged.
        return 0x6300;
    }
    // The counter stops at 0 instead of wrapping. Example: triesLeft 2 becomes 1 and gives 63C1,
    // and a blocked key keeps giving 63C0.
    if (triesLeft > 0) {
        --triesLeft;
    }
    return std::uint16_t(0x63C0 | (triesLeft & 0x0F));
}

bool CardKey::RestoreTries()
{
    // Returns false when the counter is already at its limit, meaning nothing changed.
    if (triesLeft == maxTries) {
        return false;
    }
    triesLeft = maxTries;
    return true;
}

std::string_view CardKey::TypeCode(KeyType type)
{
    for (const auto& [known, code] : kCodes) {
        if (known == type) {
            return code;
        }
    }
    return "?";
}

std::optional<KeyType> CardKey::TypeFromCode(std::string_view code)
{
    for (const auto& [type, known] : kCodes) {
        if (known == code) {
            return type;
        }
    }
    return std::nullopt;
}

}  // namespace sim
