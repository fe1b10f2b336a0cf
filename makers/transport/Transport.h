#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace transport {

// The two card slots of every reader.
enum class Slot { User = 0, Psam = 1 };

// Results shared by all transports (the reader stand-ins turn them into
// their makers' conventions).
constexpr int kOk = 0x9000;
constexpr int kNoCard = 0x6200;
constexpr int kFailure = 0xFFFF;

// One open reader port ("COM1".."COM4", "USB1", "USB2"), reaching its two
// slots through the transport configured for that port name: `sim` (the card
// engine in-process, card images in a folder per port, exclusively locked
// while open) or `pcsc` (one PC/SC reader per slot). The transport knows
// nothing of the makers' conventions; it moves APDUs.
// Every transport declares all four operations itself, with no defaults
// here: each has to decide what an empty slot and a lost card mean on its
// medium, so the like-looking override lists of the ports are on purpose.
class Port {
public:
    virtual ~Port() = default;

    // Opens the named port with the transport configured for it; null when
    // the name is not a port, the port is locked by another process, or its
    // service is down.
    static std::unique_ptr<Port> Open(const std::string& name);

    // Powers up and resets the card in the slot. kOk with its answer to
    // reset, kNoCard for an empty slot, kFailure otherwise.
    virtual int Reset(Slot slot, std::vector<std::uint8_t>& atr) = 0;
    // kOk when a card is in the slot, kNoCard when not, kFailure otherwise.
    virtual int Present(Slot slot) = 0;
    // Sends one command APDU to the powered card in the slot. Returns the
    // final status word SW1 SW2 with the whole response data (without the
    // status word) in `response`; T=0 quirks (61xx, 6Cxx) are already
    // resolved. kFailure when the card is gone or the link broke, kNoCard
    // for an empty slot.
    virtual int Transmit(Slot slot, const std::uint8_t* apdu, std::size_t length,
                         std::vector<std::uint8_t>& response) = 0;
    // Powers the card down; its volatile state is lost.
    virtual void PowerOff(Slot slot) = 0;
};

}  // namespace transport
