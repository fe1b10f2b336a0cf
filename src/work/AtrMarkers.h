#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Recognises the card's operating system from its answer to reset: the
// answer, as upper-case hex text, is searched for the markers of each rule
// in order, and the first rule that matches names the card driver and the
// version text it gets. No rule matching means a memory card.
class AtrMarkers {
public:
    struct Match {
        std::uint16_t cardType;  // the driver code (kCardWatchdata, ...)
        std::string version;     // "2.9", "1.1", ...; empty when none applies
    };

    static std::optional<Match> Identify(std::string_view atrHex);
};
