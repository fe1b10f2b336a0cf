/*
 * Each command and answer is written as one hex line to the wire trace file, and secret bytes are
 * starred by TraceMask. Command hides from just past the APDU header to the end of the frame.
 * Answer hides the response data and anything after the status word, but keeps the status word
 * readable. Both return at once when the trace is off or the buffer is null.
 */
#include "WireTrace.h"

#include <algorithm>

#include "trace/TraceFile.h"
#include "trace/TraceMask.h"

namespace readerkit {
namespace {

constexpr std::size_t kStatusLength = 2;

}  // namespace

void WireTrace::Command(const char* maker, const std::string& port, transport::Slot slot,
                        const std::uint8_t* bytes, std::size_t length, std::size_t apduAt)
{
    if (!TraceFile::Wire().IsOn() || bytes == nullptr)
        return;
    // The data and everything after it in the frame is hidden.
    std::size_t hideFrom = length;
    // Only a command that TraceMask says hides its data moves hideFrom, to kHeaderLength bytes
    // past apduAt. The prefix and header stay readable and the rest of the frame is starred. An
    // apduAt at or beyond length leaves the whole frame readable.
    if (apduAt < length && TraceMask::HidesCommandData(bytes + apduAt, length - apduAt))
        hideFrom = apduAt + TraceMask::kHeaderLength;
    Append(maker, port, slot, ">", TraceMask::Hex(bytes, length, hideFrom, length));
}

void WireTrace::Answer(const char* maker, const std::string& port, transport::Slot slot,
                       const std::uint8_t* apdu, std::size_t apduLength,
                       const std::uint8_t* bytes, std::size_t length, std::size_t dataAt,
                       std::size_t dataLength)
{
    if (!TraceFile::Wire().IsOn() || bytes == nullptr)
        return;
    std::string hex;
    // The status word's offset is clamped to length, so a dataLength that overruns the frame
    // cannot reach past the buffer.
    const std::size_t statusAt = std::min(dataAt + dataLength, length);
    if (TraceMask::HidesAnswerData(apdu, apduLength)) {
        // The status word stays readable; the data and a check byte after
        // the status word do not.
        const std::size_t frameAt = std::min(statusAt + kStatusLength, length);
        // Hex covers the bytes up to just after the status word and stars the data range. Each
        // byte beyond it gets "**", so a single check byte adds "**".
        hex = TraceMask::Hex(bytes, frameAt, dataAt, statusAt) +
              std::string(2 * (length - frameAt), '*');
    } else {
        hex = TraceMask::Hex(bytes, length, length, length);
    }
    Append(maker, port, slot, "<", hex);
}

void WireTrace::Append(const char* maker, const std::string& port, transport::Slot slot,
                       const char* direction, const std::string& hex)
{
    // The line is maker, port, "user" or "psam", direction and hex, separated by single spaces.
    TraceFile::Wire().Append(std::string(maker) + " " + port + " " +
                             (slot == transport::Slot::User ? "user" : "psam") + " " +
                             direction + " " + hex);
}

}  // namespace readerkit
