/*
 * Runs the card engine in-process for one port. Each of the two slots is a JSON card image in the
 * port folder, loaded into a StoredCard on reset. Open creates the folder and takes the folder
 * lock before it builds the port, so an open SimPort always holds its lock. A card counts as
 * present when its file exists and the fault switch has not pulled it. Transmit needs a card
 * loaded by an earlier Reset. Each slot counts its answered commands so that the removal fault can
 * fire.
 */
#include "SimPort.h"

#include <sys/stat.h>

#include <filesystem>

#include "ImageError.h"

namespace transport {

std::unique_ptr<SimPort> SimPort::Open(const PortConfig& config)
{
    std::error_code error;
    // With an error_code this overload reports failure instead of throwing, and a folder that
    // already exists is not an error.
    std::filesystem::create_directories(config.simFolder, error);
    if (error) {
        Warn("cannot create the folder of " + config.port + ", " + config.simFolder + ": " +
             error.message());
        return nullptr;
    }
    // A null lock means the folder is held elsewhere; Open returns null without a Warn of its own.
    auto lock = FolderLock::Take(config.simFolder, config.port);
    if (!lock) {
        return nullptr;
    }
    return std::unique_ptr<SimPort>(new SimPort(config, std::move(lock)));
}

SimPort::SimPort(const PortConfig& config, std::unique_ptr<FolderLock> lock)
    : port_(config.port),
      lock_(std::move(lock)),
      keeping_(config.kind == TransportKind::Mem ? sim::StoredCard::Keeping::MemoryOnly
                                                 : sim::StoredCard::Keeping::WriteBack),
      fault_(config.fault)
{
    // The two image paths are fixed; State indexes slots_ by the enum value (User 0, Psam 1).
    State(Slot::User).path = config.simFolder + "/user.json";
    State(Slot::Psam).path = config.simFolder + "/psam.json";
}

SimPort::~SimPort() = default;

bool SimPort::CardInSlot(const SlotState& state) const
{
    struct stat info {};
    // Nothing here clears pulled, so once the fault fires the slot stays empty for the rest of the
    // port's life, even though its file still exists.
    return !state.pulled && ::stat(state.path.c_str(), &info) == 0;
}

int SimPort::Present(Slot slot)
{
    return CardInSlot(State(slot)) ? kOk : kNoCard;
}

int SimPort::Reset(Slot slot, std::vector<std::uint8_t>& atr)
{
    SlotState& state = State(slot);
    if (!CardInSlot(state)) {
        // Dropping the card makes a later Transmit report kNoCard instead of talking to a card
        // whose file is gone.
        state.card.reset();
        return kNoCard;
    }
    // A card image edited or replaced while the port is open is the card
    // that answers the next reset; an image nobody touched since it was
    // loaded or written is the card already in memory, power-cycled.
    if (!state.card || !state.card->FileUnchanged()) {
        state.card.reset();
        try {
            // keeping_ decides whether this card writes its changes back to the file (sim) or
            // keeps them in memory (mem); a malformed image throws ImageError.
            state.card = std::make_unique<sim::StoredCard>(state.path, keeping_);
        } catch (const sim::ImageError& e) {
            Warn(std::string("the card in ") + port_ + " does not answer: " + e.what());
            return kFailure;
        }
    }
    atr = state.card->PowerOn();
    return kOk;
}

int SimPort::Transmit(Slot slot, const std::uint8_t* apdu, std::size_t length,
                      std::vector<std::uint8_t>& response)
{
    SlotState& state = State(slot);
    response.clear();
    // With the fault user:3, three answered commands leave commands at 3, so the fourth Transmit
    // marks the card pulled and fails; user:0 fails the first one.
    if (fault_ && fault_->slot == slot && state.commands >= fault_->commands) {
        state.pulled = true;
    }
    if (!state.card) {
        return CardInSlot(state) ? kFailure : kNoCard;  // present but never powered: no answer
    }
    if (state.pulled || !state.card->StillInPlace()) {
        state.card.reset();  // taken out while powered
        return kFailure;
    }
    // A null APDU is accepted only with length 0, which sends an empty command.
    if (!apdu && length != 0) {
        return kFailure;
    }
    auto answer = state.card->Transmit(sim::Bytes(apdu, apdu + length));
    if (!answer) {
        return kFailure;
    }
    // The card answers with its own status word, and the reason goes to the operator on standard
    // error.
    if (answer->sw == sim::sw::kMemoryFailure && !state.card->LastError().empty()) {
        Warn("the card in " + port_ + " could not keep its data: " + state.card->LastError());
    }
    // Only commands the card answered are counted, so failed exchanges do not bring the removal
    // fault closer.
    ++state.commands;
    response = std::move(answer->data);
    return answer->sw;
}

void SimPort::PowerOff(Slot slot)
{
    if (SlotState& state = State(slot); state.card) {
        // The StoredCard stays in memory, so the next Reset power-cycles it unless its file has
        // changed.
        state.card->PowerOff();
    }
}

}  // namespace transport
