/*
 * A single PortTable maps handles to OpenPort entries under a mutex; Open hands out
 * ever-increasing handles, and Close removes the entry and then powers off both slots outside the
 * lock. ResetCard and Transmit wrap the transport with the length limits of an answer to reset and
 * of a short APDU's response.
 */
#include "PortTable.h"

#include "FaultSwitch.h"

namespace readerkit {
namespace {

constexpr std::size_t kLongestAtr = 33;
constexpr std::size_t kLongestResponse = 256;

}  // namespace

PortTable& PortTable::Instance()
{
    static PortTable table;
    return table;
}

int PortTable::Open(const std::string& name)
{
    // The fault is checked before the transport is touched, so no port gets opened.
    if (FaultSwitch::Active("open"))
        return -1;
    std::unique_ptr<transport::Port> port = transport::Port::Open(name);
    if (!port)
        return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    const int handle = next_++;
    OpenPort& open = ports_[handle];
    open.port = std::move(port);
    open.name = name;
    return handle;
}

bool PortTable::Close(int handle)
{
    std::unique_ptr<transport::Port> closing;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = ports_.find(handle);
        if (found == ports_.end() || FaultSwitch::Active("close"))
            return false;
        closing = std::move(found->second.port);
        ports_.erase(found);
    }
    // The port was moved out of the table, so powering off runs without holding the mutex.
    closing->PowerOff(transport::Slot::User);
    closing->PowerOff(transport::Slot::Psam);
    return true;
}

OpenPort* PortTable::Find(int handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = ports_.find(handle);
    // A pointer into the map stays valid until Close erases that entry.
    return found == ports_.end() ? nullptr : &found->second;
}

std::optional<std::string> PortTable::ComPortName(int number)
{
    if (number < 1 || number > 4)
        return std::nullopt;
    return "COM" + std::to_string(number);
}

int ResetCard(OpenPort& open, transport::Slot slot, std::vector<std::uint8_t>& atr)
{
    // The presented code is forgotten even when the reset then fails.
    open.presentedCode.reset();
    atr.clear();
    const int status = open.port->Reset(slot, atr);
    if (status == kOk && (atr.empty() || atr.size() > kLongestAtr))
        return kFailure;
    return status;
}

int Transmit(OpenPort& open, transport::Slot slot, const std::uint8_t* apdu, std::size_t length,
             std::vector<std::uint8_t>& response)
{
    response.clear();
    const int status = open.port->Transmit(slot, apdu, length, response);
    // No card to answer is a failed exchange, whatever slot it was.
    if (status == kNoCard) {
        response.clear();
        return kFailure;
    }
    if (response.size() > kLongestResponse) {
        response.clear();
        return kFailure;
    }
    return status;
}

}  // namespace readerkit
