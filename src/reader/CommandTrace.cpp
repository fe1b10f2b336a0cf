/*
 * Formats the command-trace lines of one batch and appends them to the file given by
 * TraceFile::Commands. Whether tracing is on is read once at construction, so each method returns
 * before formatting anything when tracing is off.
 */
#include "CommandTrace.h"

#include <cstdio>

#include "reader/Reader.h"
#include "trace/TraceMask.h"

namespace {

std::string SlotName(std::uint8_t slot)
{
    if (slot == kUserSlot)
        return "user";
    if (slot == kPsamSlot)
        return "psam";
    // An unknown slot code is named by its hex value, so 0x01 becomes "slot01", which fits the
    // 8-byte buffer.
    char text[8] = {};
    std::snprintf(text, sizeof text, "slot%02X", slot);
    return text;
}

}  // namespace

CommandTrace::CommandTrace(const std::string& port, std::uint8_t slot)
    : file_(TraceFile::Commands()), on_(file_.IsOn())
{
    if (on_)
        where_ = port + " " + SlotName(slot);
}

void CommandTrace::Command(const std::uint8_t* apdu, std::uint8_t length) const
{
    if (on_)
        Line(">", TraceMask::Command(apdu, length));
}

void CommandTrace::Answer(const std::uint8_t* apdu, std::uint8_t length, int status,
                          const std::uint8_t* response, std::uint8_t responseLength) const
{
    if (!on_)
        return;
    char statusText[8] = {};
    // The status is masked to four digits, so kStatusFailure is written as FFFF.
    std::snprintf(statusText, sizeof statusText, "%04X", static_cast<unsigned>(status & 0xFFFF));
    std::string text = statusText;
    // Response data is shown only after a 9000 answer that carried some.
    if (status == kStatusOk && response != nullptr && responseLength > 0) {
        text += ' ';
        text += TraceMask::Answer(apdu, length, response, responseLength);
    }
    Line("<", text);
}

void CommandTrace::Refused(const char* reason) const
{
    if (on_)
        Line("!", reason);
}

void CommandTrace::Line(const char* direction, const std::string& text) const
{
    file_.Append(where_ + " " + direction + " " + text);
}
