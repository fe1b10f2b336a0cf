#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommandApdu.h"

namespace sim {

// The kinds of simulated card: user cards of the four operating-system
// families (two CRET versions, two TECSUN answer-to-reset markers), the
// memory card and the PSAM.
enum class CardFamily { Watchdata, Mingwah, Cret11, Cret12, Tecsun0081, Tecsun8649, Memory, Psam };

// How a host tells the card families apart by markers in the hex text of
// the answer to reset; the first rule that matches decides.
struct AtrReading {
    std::string driver;  // "WD", "TE", "CR", "MW"; empty for a card without COS marker
    std::string cos;     // operating-system version text, may be empty

    bool operator==(const AtrReading&) const = default;
};

class CardFamilies {
public:
    static const std::vector<CardFamily>& All();
    // The name used in card images and on the command line ("watchdata" ...).
    static std::string_view Name(CardFamily family);
    static std::optional<CardFamily> FromName(std::string_view name);

    // The answer to reset a card of the family with this serial number (12
    // hex digits) gives; nullopt when the serial is not 12 hex digits or
    // would make the answer read as another family.
    static std::optional<Bytes> DefaultAtr(CardFamily family, std::string_view serial);
    static std::string_view DefaultSerial(CardFamily family);

    // What the marker rules make of an answer to reset.
    static AtrReading Read(const Bytes& atr);
    // What they must make of this family's answer.
    static AtrReading Expected(CardFamily family);

    static bool IsCpuCard(CardFamily family) { return family != CardFamily::Memory; }
};

}  // namespace sim
