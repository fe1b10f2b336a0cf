#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Card.h"
#include "CardImage.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "Transport.h"

// Card images for measuring the card engine and the simulated transport,
// and the commands run on them. Both cards are sicard-sim's sample
// Watchdata card with a free binary file 0A01 of 16 bytes in the MF; the
// large one carries many more applications, files and records besides.
namespace benchcards {

using Bytes = std::vector<std::uint8_t>;

sim::CardImage Small();
sim::CardImage Large();
// Bytes of the image as it is kept on disk.
std::size_t ImageBytes(const sim::CardImage& image);

const Bytes kSelectFile{0x00, 0xA4, 0x00, 0x00, 0x02, 0x0A, 0x01};
const Bytes kReadBinary{0x00, 0xB0, 0x00, 0x00, 0x10};
// UPDATE BINARY of the file's 16 bytes; byte 5 onwards is the data.
Bytes UpdateBinary(std::uint8_t fill);
const Bytes kGetChallenge{0x00, 0x84, 0x00, 0x00, 0x04};
const Bytes kVerifyPin{0x00, 0x20, 0x00, 0x00, 0x03, 0x12, 0x34, 0x56};

// A card image in the user-card slot of port COM1 on a transport ("sim":
// changes written back to the file; "mem": kept in memory), powered.
class PortCard {
public:
    PortCard(const sim::CardImage& image, const std::string& transport);
    // The status word of one command; the response data is dropped.
    int Transmit(const Bytes& command);

private:
    TempDir dir_;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
    std::unique_ptr<transport::Port> port_;
    std::vector<std::uint8_t> response_;
};

// The same card in the engine alone, powered.
class EngineCard {
public:
    explicit EngineCard(sim::CardImage image);
    int Transmit(const Bytes& command);

private:
    sim::Card card_;
};

}  // namespace benchcards
