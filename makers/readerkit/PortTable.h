#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "transport/Transport.h"

namespace readerkit {

// What a stand-in knows about one port it opened.
struct OpenPort {
    std::unique_ptr<transport::Port> port;
    std::string name;                                // "COM1" .. "USB2"
    transport::Slot slot = transport::Slot::User;    // the slot selected last
    std::optional<std::array<std::uint8_t, 2>> presentedCode;  // memory-card code accepted since the last reset
};

// The ports one maker library has open, by the handle it gave out. Handles
// start at 1 and are never reused while the library is loaded, so a stale
// handle can never reach another port.
class PortTable {
public:
    static PortTable& Instance();

    // Opens the port through the transport; a handle greater than 0, or -1
    // when the name is not a port, the port is busy or its service is down.
    int Open(const std::string& name);
    // Closes the port; false for an unknown handle or when the fault switch
    // makes closing fail (the port then stays open).
    bool Close(int handle);
    // The open port of the handle, or null. The stand-ins are called by one
    // thread at a time, as the card library calls them.
    OpenPort* Find(int handle);

    // The name a maker's port number stands for: "COM1" for 1 ... "COM4" for 4.
    static std::optional<std::string> ComPortName(int number);

private:
    std::mutex mutex_;
    std::map<int, OpenPort> ports_;
    int next_ = 1;
};

// The transport's status results, for the stand-ins' own mappings.
constexpr int kOk = transport::kOk;
constexpr int kNoCard = transport::kNoCard;
constexpr int kFailure = transport::kFailure;

// Resets the card in the port's selected slot (or in `slot`), forgetting any
// memory-card code presented before. Answers longer than 33 bytes, the most
// an answer to reset can hold, are refused as a failure.
int ResetCard(OpenPort& open, transport::Slot slot, std::vector<std::uint8_t>& atr);
// Sends one APDU to the card in `slot`; kFailure when no card answers. The
// response data is at most 256 bytes (a short APDU's longest answer); a
// longer one is refused as a failure.
int Transmit(OpenPort& open, transport::Slot slot, const std::uint8_t* apdu, std::size_t length,
             std::vector<std::uint8_t>& response);

}  // namespace readerkit
