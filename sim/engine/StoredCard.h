#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Card.h"
#include "file/FileIdentity.h"

namespace sim {

// A card whose image lives in a file: loaded when the card is inserted and
// written back (atomically) after every command that changed non-volatile
// data. Used by the sim transport (one per slot) and by sicard-vicc. A card
// kept in memory only (the mem transport, for measuring) never writes back:
// its changes last while the object does.
class StoredCard {
public:
    enum class Keeping { WriteBack, MemoryOnly };

    // Loads the image; throws ImageError.
    explicit StoredCard(std::string path, Keeping keeping = Keeping::WriteBack);

    const std::string& Path() const { return path_; }
    const Card& Current() const { return *card_; }

    // True while the file is still the image this object loaded or last
    // wrote; false once it was deleted or replaced by another card. Always
    // true for a card kept in memory only, which no longer depends on its
    // file (and leaves out the system call this check costs per command).
    bool StillInPlace() const;
    // True while the file is byte for byte what this object loaded or last
    // wrote, as far as its identity, size and modification time tell: the
    // card in memory is then the card in the file.
    bool FileUnchanged() const;

    Bytes PowerOn() { return card_->PowerOn(); }
    void PowerOff() { card_->PowerOff(); }
    bool Powered() const { return card_->Powered(); }

    // Runs one command and writes the image back when it changed. A failed
    // write answers 6581 and puts the card back to the image on disk
    // (powered, its volatile state reset). nullopt when the card is not
    // powered.
    std::optional<Response> Transmit(const Bytes& apdu);

    // The reason of the last failed write, for the operator.
    const std::string& LastError() const { return lastError_; }

private:
    void RememberFile();

    std::string path_;
    std::unique_ptr<Card> card_;
    Keeping keeping_;
    storage::FileIdentity identity_;
    std::string lastError_;
};

}  // namespace sim
