/*
 * Builds the memory-card APDUs and sends each one through Send, which traces the command and then
 * the answer with the status appended. OpenPort::presentedCode carries state between calls: Verify
 * sets it, Change needs it and replaces it, and ResetCard, run by Request, clears it, so Change
 * works only after a Verify since the last request.
 */
#include "MemoryCard.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "WireTrace.h"
#include "text/HexText.h"

namespace readerkit {
namespace {

// Addresses travel as the two bytes P1 P2, so a read must end at or below 0x10000.
constexpr int kAddressRange = 0x10000;
// The largest length the Le byte carries without using 00.
constexpr int kLongestPiece = 0xFF;

}  // namespace

int MemoryCard::Request(OpenPort& open, std::vector<std::uint8_t>& answer) const
{
    answer.clear();
    std::vector<std::uint8_t> atr;
    const int powered = ResetCard(open, transport::Slot::User, atr);
    if (powered != kOk)
        return powered;
    return Send(open, {0x20, 0x12, 0x01, 0x01, 0x00}, answer);
}

int MemoryCard::Read(OpenPort& open, int address, int length, std::uint8_t* data) const
{
    // Comparing address with kAddressRange - length avoids overflowing address + length; a length
    // of 0 sends nothing and returns kOk.
    if (address < 0 || length < 0 || address > kAddressRange - length || data == nullptr)
        return kFailure;
    while (length > 0) {
        // Example: 600 bytes from 0x0100 go as pieces of 255, 255 and 90 at P1 P2 01 00, 01 FF and
        // 02 FE. A failing piece leaves the earlier pieces already copied into data.
        const int piece = std::min(length, kLongestPiece);
        std::vector<std::uint8_t> response;
        const int status = Send(open,
                                {0x00, 0xB0, static_cast<std::uint8_t>(address >> 8),
                                 static_cast<std::uint8_t>(address & 0xFF),
                                 static_cast<std::uint8_t>(piece)},
                                response);
        if (status != kOk)
            return status;
        if (response.size() != static_cast<std::size_t>(piece))
            return kFailure;
        std::copy(response.begin(), response.end(), data);
        data += piece;
        address += piece;
        length -= piece;
    }
    return kOk;
}

int MemoryCard::Verify(OpenPort& open, const std::array<std::uint8_t, 2>& code) const
{
    std::vector<std::uint8_t> response;
    const int status = Send(open, {0x00, 0x20, 0x00, 0x00, 0x02, code[0], code[1]}, response);
    if (status == kOk)
        open.presentedCode = code;
    return status;
}

int MemoryCard::Change(OpenPort& open, const std::array<std::uint8_t, 2>& newCode) const
{
    if (!open.presentedCode)
        return kFailure;
    const auto& old = *open.presentedCode;
    std::vector<std::uint8_t> response;
    const int status = Send(open,
                            {0x00, 0x24, 0x00, 0x00, 0x05, 0x02, old[0], old[1], newCode[0],
                             newCode[1]},
                            response);
    // The new code becomes the presented one, so a further change needs no new Verify.
    if (status == kOk)
        open.presentedCode = newCode;
    return status;
}

std::optional<std::array<std::uint8_t, 2>> MemoryCard::ParseCode(const char* text, int length)
{
    if (text == nullptr || length != 4)
        return std::nullopt;
    // strnlen reads at most four characters: shorter text is refused, and of longer text only the
    // first four are used; "12AB" gives 12 AB.
    if (strnlen(text, 4) != 4)
        return std::nullopt;
    const auto bytes = HexText::ToBytes(std::string_view(text, 4));
    if (!bytes)
        return std::nullopt;
    const std::array<std::uint8_t, 2> code{(*bytes)[0], (*bytes)[1]};
    return code;
}

int MemoryCard::Send(OpenPort& open, const std::vector<std::uint8_t>& apdu,
                     std::vector<std::uint8_t>& response) const
{
    WireTrace::Command(maker_, open.name, transport::Slot::User, apdu.data(), apdu.size());
    const int status = Transmit(open, transport::Slot::User, apdu.data(), apdu.size(), response);
    std::vector<std::uint8_t> answer = response;
    answer.push_back(static_cast<std::uint8_t>(status >> 8));
    answer.push_back(static_cast<std::uint8_t>(status & 0xFF));
    WireTrace::Answer(maker_, open.name, transport::Slot::User, apdu.data(), apdu.size(),
                      answer.data(), answer.size(), 0, response.size());
    return status;
}

}  // namespace readerkit
