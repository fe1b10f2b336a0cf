// The card engine fed command APDUs: one of the shelf's cards (each
// family's user card, a memory card, the PSAM) powered up, then a session
// of commands from the input.
//
// Input: one byte choosing the card, then items of one length byte and
// that many APDU bytes; a length of 0 resets the card instead.
//
// Checked beyond "no crash": a powered card answers every command, within
// the 256 data bytes a short APDU can carry, and a card whose data changed
// can be saved and read back, as the sim transport does after each command.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Card.h"
#include "CardImageJson.h"
#include "FuzzInput.h"
#include "ImageShelf.h"

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "card engine: %s\n", what);
    std::abort();
}

void CheckSaved(const sim::Card& card)
{
    try {
        (void)sim::CardImageJson::FromJson(sim::CardImageJson::ToJson(card.Image()));
    } catch (const sim::ImageError& e) {
        std::fprintf(stderr, "card engine: a changed card cannot be saved and read back: %s\n",
                     e.what());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    sim::Card card(ImageShelf::Get().Image(input.Byte()));
    card.PowerOn();
    while (!input.Empty()) {
        const std::uint8_t length = input.Byte();
        if (length == 0) {
            card.PowerOn();
            continue;
        }
        const auto response = card.Process(input.Take(length));
        if (!response)
            Fail("a powered card gave no answer");
        if (response->data.size() > 256)
            Fail("an answer longer than 256 bytes");
        if (card.TakeChanged())
            CheckSaved(card);
    }
    return 0;
}
