#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "FolderLock.h"
#include "StoredCard.h"
#include "Transport.h"
#include "TransportConfig.h"

namespace transport {

// The `sim` transport: the card engine in-process. The port is a folder
// holding user.json (user-card slot) and psam.json (PSAM slot); a missing
// file is an empty slot. The port holds an exclusive lock on the folder
// (flock on its .lock file) while open, so a second opener fails as it
// would on a busy serial port. The `mem` transport is the same with the
// changes kept in memory until the port closes, never written back: for
// measuring the library and the stand-ins without the disk.
class SimPort : public Port {
public:
    // Creates the folder if needed and takes the lock; null (after a
    // diagnostic) when the folder cannot be made or the port is in use.
    static std::unique_ptr<SimPort> Open(const PortConfig& config);
    ~SimPort() override;

    int Reset(Slot slot, std::vector<std::uint8_t>& atr) override;
    int Present(Slot slot) override;
    int Transmit(Slot slot, const std::uint8_t* apdu, std::size_t length,
                 std::vector<std::uint8_t>& response) override;
    void PowerOff(Slot slot) override;

private:
    struct SlotState {
        std::string path;
        std::unique_ptr<sim::StoredCard> card;
        std::size_t commands = 0;
        bool pulled = false;  // taken out by the test fault switch
    };

    SimPort(const PortConfig& config, std::unique_ptr<FolderLock> lock);
    SlotState& State(Slot slot) { return slots_[static_cast<int>(slot)]; }
    bool CardInSlot(const SlotState& state) const;

    std::string port_;
    std::unique_ptr<FolderLock> lock_;
    sim::StoredCard::Keeping keeping_;  // how the cards this port loads keep their changes
    std::array<SlotState, 2> slots_;
    std::optional<RemoveFault> fault_;
};

}  // namespace transport
