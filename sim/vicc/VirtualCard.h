#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "StoredCard.h"
#include "T0Responder.h"

// The card that sicard-vicc serves: a card image file driven by vpcd's
// control codes and commands. Deleting the file takes the card out; a
// file replaced by another card (e.g. with sicard-sim new --force) is
// loaded at the next power-on.
class VirtualCard {
public:
    // Loads the image; throws sim::ImageError.
    VirtualCard(std::string path, bool t0);

    // The control codes of vpcd: 0 power off, 1 power on, 2 reset.
    void Control(std::uint8_t code);
    sim::Bytes Atr() const;
    // The response APDU to one command APDU.
    sim::Bytes Command(const sim::Bytes& apdu);

    // True while the image file exists.
    bool Inserted() const;
    // Loads the image again when its file was replaced by another card.
    void ReloadIfReplaced();
    const std::string& Path() const { return path_; }

private:
    void PowerOn();

    std::string path_;
    std::unique_ptr<sim::StoredCard> card_;
    T0Responder t0_;
};
