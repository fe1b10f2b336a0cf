#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "CardFamily.h"
#include "CardFile.h"
#include "CommandApdu.h"

namespace sim {

// The memory of a synchronous memory card: bytes readable by address and a
// 2-byte security code guarded by an error counter.
struct MemoryArea {
    static constexpr std::uint8_t kMaxTries = 3;
    static constexpr std::size_t kDefaultSize = 1024;

    Bytes data;
    Bytes code{0xFF, 0xFF};
    std::uint8_t triesLeft = kMaxTries;  // 0 = locked

    bool Locked() const { return triesLeft == 0; }
};

// Everything a card keeps without power: its family, serial number and
// answer to reset, and either a file system (CPU cards and the PSAM) or a
// memory area (memory cards). A CPU card whose MF is absent is blank.
struct CardImage {
    CardFamily family = CardFamily::Watchdata;
    std::string serial;  // 12 hex digits (empty for memory cards)
    Bytes atr;
    std::unique_ptr<CardFile> mf;
    // The card's own key outside its file system (16 bytes, may be absent):
    // the key a blank card answers EXTERNAL AUTHENTICATE 00 with while its
    // MF holds no key 00, and on CRET cards the transport key that protects
    // key installation (replaced with the master key).
    Bytes initialKey;
    MemoryArea memory;
};

}  // namespace sim
