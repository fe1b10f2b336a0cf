#pragma once

#include <optional>

#include "CardImage.h"
#include "CardSession.h"
#include "CommandApdu.h"
#include "CommandTable.h"
#include "Response.h"

namespace sim {

// A simulated card: its non-volatile image, the volatile session of one
// power-up, and the command table of its family.
class Card {
public:
    explicit Card(CardImage image);
    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;

    // Powers up (or resets) the card and gives its answer to reset; all
    // volatile state starts afresh.
    Bytes PowerOn();
    // Powers down; the volatile state is gone.
    void PowerOff() { powered_ = false; }
    bool Powered() const { return powered_; }

    // Runs one command APDU. nullopt while the card is not powered (it
    // answers nothing).
    std::optional<Response> Process(const Bytes& apdu);
    // True once after a command changed non-volatile data: the owner
    // writes the image back.
    bool TakeChanged() { return session_.TakeChanged(); }

    const CardImage& Image() const { return image_; }

private:
    CardImage image_;
    CardSession session_;
    const CommandTable& commands_;
    bool powered_ = false;
};

}  // namespace sim
