// Mingwah reader library stand-in: APDUs travel inside T=1 blocks.
#include "mwic_32/mwic_32.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "Export.h"
#include "Memory4428.h"
#include "PortTable.h"
#include "WireTrace.h"

using readerkit::OpenPort;
using readerkit::PortTable;

namespace {

// Tag passed to the wire trace and to the shared 4428 functions so that their records carry this
// library's name.
constexpr const char* kMaker = "MW";
// A block shorter than these four bytes has no room for its header and check byte, so
// sam_slt_protocol refuses it before reading block[2] or the last byte.
constexpr int kFrameOverhead = 4;         // NAD, PCB, LEN, EDC
// The answer's INF is the response data plus SW1 SW2, so at most 252 data bytes can go back in one
// block.
constexpr std::size_t kLongestInf = 254;  // the largest information field of a block

// Maps the library's slot number to the transport's slot; any number other than 0 or 1 gives no
// slot, and the caller returns -1.
std::optional<transport::Slot> SlotOf(unsigned char slot)
{
    if (slot == 0)
        return transport::Slot::User;
    if (slot == 1)
        return transport::Slot::Psam;
    return std::nullopt;
}

// XOR of count bytes starting at from; zero bytes give 0. Over PCB, LEN and INF it yields a
// block's EDC.
std::uint8_t Edc(const std::uint8_t* from, std::size_t count)
{
    std::uint8_t edc = 0;
    for (std::size_t i = 0; i < count; ++i)
        edc ^= from[i];
    return edc;
}

// An asynchronous answer to reset starts with TS = 3B (direct) or 3F (inverse).
bool IsProcessorAnswer(const std::vector<std::uint8_t>& atr)
{
    return !atr.empty() && (atr[0] == 0x3B || atr[0] == 0x3F);
}

// Copies text into buffer NUL-terminated, cut to length - 1 characters (length 4 turns "MWIC_32
// 1.0" into "MWI"); returns -1 without writing for a null buffer or a length below 1.
short Text(const std::string& text, int length, char* buffer)
{
    if (buffer == nullptr || length < 1)
        return -1;
    std::snprintf(buffer, static_cast<std::size_t>(length), "%s", text.c_str());
    return 0;
}

}  // namespace

SICARD_MAKER_EXPORT int ic_init(int port, int /*baudRate*/)
{
    // Port numbers here start at 0 and the port table's start at 1: port 0 opens "COM1" and port 3
    // "COM4", while port 4 or -1 finds no name and gives -1.
    const auto name = PortTable::ComPortName(port + 1);
    return name ? PortTable::Instance().Open(*name) : -1;
}

SICARD_MAKER_EXPORT short ic_exit(int handle)
{
    return PortTable::Instance().Close(handle) ? 0 : -1;
}

SICARD_MAKER_EXPORT short get_status(int handle, short* status)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    if (open == nullptr || status == nullptr)
        return -1;
    // Only the user-card slot is asked; any result other than a card or an empty slot is a failure
    // and leaves *status untouched.
    const int present = open->port->Present(transport::Slot::User);
    if (present != readerkit::kOk && present != readerkit::kNoCard)
        return -1;
    *status = present == readerkit::kOk ? 1 : 0;
    return 0;
}

SICARD_MAKER_EXPORT short sam_slt_reset(int handle, unsigned char slot, unsigned char* atrLength,
                                        unsigned char* atr)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    const auto which = SlotOf(slot);
    if (open == nullptr || !which || atrLength == nullptr || atr == nullptr)
        return -1;
    std::vector<std::uint8_t> answer;
    const int status = readerkit::ResetCard(*open, *which, answer);
    if (status != readerkit::kOk)
        return status == readerkit::kNoCard ? 1 : -1;
    // A card whose answer does not start with 3B or 3F, such as a memory card, gets 2, with atr
    // and *atrLength left unwritten.
    if (!IsProcessorAnswer(answer))
        return 2;
    std::copy(answer.begin(), answer.end(), atr);
    *atrLength = static_cast<unsigned char>(answer.size());
    return 0;
}

SICARD_MAKER_EXPORT short sam_slt_protocol(int handle, unsigned char slot, int blockLength,
                                           const unsigned char* block,
                                           unsigned char* responseLength, unsigned char* answer)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    const auto which = SlotOf(slot);
    if (open == nullptr || !which || block == nullptr || responseLength == nullptr ||
        answer == nullptr || blockLength < kFrameOverhead)
        return -1;
    const std::size_t length = static_cast<std::size_t>(blockLength);
    readerkit::WireTrace::Command(kMaker, open->name, *which, block, length, 3);
    // A block whose length byte or check byte is wrong never reaches the card.
    if (block[2] != length - kFrameOverhead || Edc(block + 1, length - 2) != block[length - 1])
        return -2;

    std::vector<std::uint8_t> data;
    // Only the INF, the APDU itself, goes to the card; the command's NAD and PCB are not passed
    // on.
    const int status = readerkit::Transmit(*open, *which, block + 3, block[2], data);
    if (status == readerkit::kFailure || status == readerkit::kNoCard ||
        data.size() + 2 > kLongestInf)
        return -1;

    // The transport's result serves as the status word, high byte SW1 and low byte SW2. Example: 2
    // data bytes with 90 00 give inf 4 and the 8 bytes slot, 40, 04, d0, d1, 90, 00, EDC, where
    // EDC is 40 XOR 04 XOR d0 XOR d1 XOR 90 XOR 00, and *responseLength is 2.
    const std::size_t inf = data.size() + 2;
    answer[0] = slot;
    answer[1] = 0x40;
    answer[2] = static_cast<unsigned char>(inf);
    std::copy(data.begin(), data.end(), answer + 3);
    answer[3 + data.size()] = static_cast<unsigned char>(status >> 8);
    answer[4 + data.size()] = static_cast<unsigned char>(status & 0xFF);
    answer[3 + inf] = Edc(answer + 1, inf + 2);
    *responseLength = static_cast<unsigned char>(data.size());
    readerkit::WireTrace::Answer(kMaker, open->name, *which, block + 3, block[2], answer,
                                 inf + kFrameOverhead, 3, data.size());
    return 0;
}

SICARD_MAKER_EXPORT short srd_snr(int handle, int length, char* buffer)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    // The serial number is the port name behind a fixed prefix, for example "MW-SIM-COM1".
    return open == nullptr ? -1 : Text("MW-SIM-" + open->name, length, buffer);
}

SICARD_MAKER_EXPORT short srd_ver(int handle, int length, char* buffer)
{
    return PortTable::Instance().Find(handle) == nullptr ? -1 : Text("MWIC_32 1.0", length, buffer);
}

SICARD_MAKER_EXPORT short chk_4428(int handle) { return readerkit::Memory4428::Check(kMaker, handle); }

SICARD_MAKER_EXPORT short srd_4428(int handle, int offset, int length, unsigned char* buffer)
{
    return readerkit::Memory4428::Read(kMaker, handle, offset, length, buffer);
}

SICARD_MAKER_EXPORT short csc_4428(int handle, unsigned char length, const char* code)
{
    return readerkit::Memory4428::Present(kMaker, handle, length, code);
}

SICARD_MAKER_EXPORT short wsc_4428(int handle, unsigned char length, const char* code)
{
    return readerkit::Memory4428::Write(kMaker, handle, length, code);
}
