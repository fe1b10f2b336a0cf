/*
 * Wraps a card's command runner so that its answers come back as a T=0 card gives them. An answer
 * with data to a command that carried data is held in pending_ and reported as 61xx. GET RESPONSE
 * then hands it out in pieces of Le bytes. Any other command first drops a waiting answer.
 */
#include "T0Responder.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kGetResponse = 0xC0;

sim::Bytes Status(std::uint16_t sw)
{
    return sim::Response::Status(sw).Wire();
}

std::uint8_t LengthByte(std::size_t length)
{
    // For example, 300 bytes left gives 00 (capped to 256, then masked), and 20 gives 0x14.
    return std::uint8_t(std::min<std::size_t>(length, 256) & 0xFF);  // 256 travels as 00
}

}  // namespace

sim::Bytes T0Responder::Answer(const sim::Bytes& apdu, const Runner& run)
{
    if (!enabled_) {
        auto response = run(apdu);
        return response ? response->Wire() : Status(0x6F00);
    }
    if (apdu.size() == 5 && apdu[1] == kGetResponse) {
        if (!pending_) {
            return Status(sim::sw::kConditionsNotSatisfied);
        }
        // Le 00 asks for 256 bytes.
        const std::size_t le = apdu[4] == 0 ? 256 : apdu[4];
        sim::Response& waiting = *pending_;
        // For example, 10 bytes waiting and Le 20 answer 6C0A, and the data stays pending.
        if (le > waiting.data.size()) {
            return Status(std::uint16_t(0x6C00 | LengthByte(waiting.data.size())));
        }
        // The final piece carries the card's own status word. Earlier pieces get 61xx with the
        // count still waiting.
        sim::Response part{sim::Bytes(waiting.data.begin(), waiting.data.begin() + std::ptrdiff_t(le)),
                           waiting.sw};
        waiting.data.erase(waiting.data.begin(), waiting.data.begin() + std::ptrdiff_t(le));
        if (!waiting.data.empty()) {
            part.sw = std::uint16_t(0x6100 | LengthByte(waiting.data.size()));
        } else {
            pending_.reset();
        }
        return part.Wire();
    }
    pending_.reset();
    auto response = run(apdu);
    if (!response) {
        return Status(0x6F00);
    }
    if (response->data.empty()) {
        return response->Wire();
    }
    // Only a 5-byte APDU counts as case 2; every longer command with response data is held for GET
    // RESPONSE.
    const bool onlyLe = apdu.size() == 5;  // case 2: no command data
    if (onlyLe) {
        const std::size_t le = apdu[4] == 0 ? 256 : apdu[4];
        if (le != response->data.size()) {
            return Status(std::uint16_t(0x6C00 | LengthByte(response->data.size())));
        }
        return response->Wire();
    }
    const std::size_t length = response->data.size();
    pending_ = std::move(*response);
    return Status(std::uint16_t(0x6100 | LengthByte(length)));
}
