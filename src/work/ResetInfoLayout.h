#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The reset information that identifies a card (26 characters): three
// fields fixed by the card family and its operating-system version, then
// the first 12 characters of the card's serial text.
//   0-3    "0090" WD, "8C00" CR 1.1, "9400" CR 1.2, "0081" TE and MW
//   4-9    "295541" WD, "312E31" CR 1.1, "312E32" CR 1.2, "BF1002" TE, "182001" MW
//   10-13  "8693" WD, "8643" CR, "8649" TE, "8638" MW (markers of the answer to reset)
//   14-25  the serial text
class ResetInfoLayout {
public:
    static constexpr std::size_t kLength = 26;
    static constexpr std::size_t kSerialLength = 12;

    // The 14 characters before the serial for the driver code and version;
    // nullopt for a family or version that has none (a CRET card whose
    // version is neither "1.1" nor "1.2").
    static std::optional<std::string> Prefix(std::uint16_t cardType, const std::string& version);
};
