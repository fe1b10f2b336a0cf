#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "CardImage.h"
#include "CardKey.h"
#include "CommandApdu.h"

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
    Bytes initialKey;               // user cards: the blank card's key (16 bytes)
    // PSAM: the master keys of its application DF01 (type, identifier =
    // key index, value; the other attributes are set here).
    std::vector<CardKey> psamKeys;
    // User cards, layout "purse": the application's keys (type and 16-byte
    // value; each gets identifier 01), its PIN (default 123456) and the
    // purse's opening balance.
    std::vector<CardKey> applicationKeys;
    Bytes pin;
    std::uint32_t balance = 0;
};

// Builds factory-fresh card images: a user card before issuing ("blank":
// no file system, except on Watchdata cards, whose MF exists from the
// factory), a bare MF ("mf"), a small issued layout for trying things
// out ("sample") or an issued purse application ("purse"), both described
// in the documentation; a PSAM with its terminal number, transaction
// serial, application directory and keys; a memory card.
//
// User cards carry the initial key their family's cards come with: the
// fixed Watchdata key, the CRET and TECSUN blank-card key; a Mingwah card
// the key given in the options (none otherwise). `initialKey` replaces the
// family's key.
class CardFactory {
public:
    // Throws ImageError when an option does not fit the family.
    static CardImage Create(const NewCardOptions& options);

    // The initial key of a family's cards; empty when the family has none.
    static Bytes InitialKey(CardFamily family);
    // Space of a Watchdata card's MF, which the factory creates.
    static constexpr std::size_t kWatchdataMfSpace = 0x8000;
};

}  // namespace sim
