#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "Apdu.h"
#include "CardImage.h"

namespace sim {

// What a new card image is made of. Empty or unset fields take the family's
// defaults.
struct NewCardOptions {
    CardFamily family = CardFamily::Watchdata;
    std::string serial;             // 12 hex digits
    std::string layout = "mf";      // CPU cards: "blank", "mf" or "sample"
    std::optional<Bytes> atr;       // replaces the family's answer to reset as given
    Bytes terminal;                 // PSAM: terminal number, 6 bytes
    Bytes memory;                   // memory card: contents from address 0
    std::size_t memorySize = MemoryArea::kDefaultSize;
    Bytes code;                     // memory card: security code, 2 bytes
};

// Builds factory-fresh card images: a user card with no file system
// ("blank"), a bare MF ("mf") or a small issued layout for trying things out
// ("sample", described in the documentation); a PSAM with its terminal
// number and application directory; a memory card.
class CardFactory {
public:
    // Throws ImageError when an option does not fit the family.
    static CardImage Create(const NewCardOptions& options);
};

}  // namespace sim
