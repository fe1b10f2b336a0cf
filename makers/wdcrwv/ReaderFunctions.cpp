// The reader half of the Watchdata library stand-in: ports, card resets and
// APDU exchanges in status words, and the memory-card functions.
#include "wdcrwv/wdcrwv.h"

#include <algorithm>

#include "Export.h"
#include "MemoryCard.h"
#include "PortTable.h"
#include "WireTrace.h"

using readerkit::MemoryCard;
using readerkit::OpenPort;
using readerkit::PortTable;

namespace {

// The maker tag passed to MemoryCard and WireTrace on every call in this file.
constexpr const char* kMaker = "WD";
// The result that ICC_reset gives for an answer to reset it cannot place.
constexpr int kUnknownAnswer = 0x6201;
// The response length is returned through an unsigned char, so 255 bytes is the most it can
// express.
constexpr std::size_t kLongestResponse = 255;

// 0x3B and 0x3F are the ISO 7816 direct- and inverse-convention initial bytes that open a
// processor card's answer to reset.
bool IsProcessorAnswer(const std::vector<std::uint8_t>& atr)
{
    return !atr.empty() && (atr[0] == 0x3B || atr[0] == 0x3F);
}

}  // namespace

SICARD_MAKER_EXPORT int CT_open(const char* portName, int /*baudRate*/, char /*parity*/)
{
    // A null name is refused here; the baud rate and parity are ignored.
    return portName != nullptr ? PortTable::Instance().Open(portName) : -1;
}

SICARD_MAKER_EXPORT int CT_close(int handle)
{
    // PortTable::Close reports success as a bool, which is mapped to 0 or -1.
    return PortTable::Instance().Close(handle) ? 0 : -1;
}

SICARD_MAKER_EXPORT int ICC_reset(int handle, unsigned char* atrLength, unsigned char* atr)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    // Bad arguments are refused before the card is touched, so nothing is written to the caller's
    // buffers.
    if (open == nullptr || atrLength == nullptr || atr == nullptr)
        return readerkit::kFailure;
    std::vector<std::uint8_t> answer;
    int status = readerkit::ResetCard(*open, open->slot, answer);
    if (status != readerkit::kOk)
        return status == readerkit::kNoCard ? readerkit::kNoCard : readerkit::kFailure;
    if (!IsProcessorAnswer(answer)) {
        // Not a processor card: a memory card in the user slot answers the
        // memory-card request with its reset bytes; anything else is not understood.
        if (open->slot != transport::Slot::User ||
            MemoryCard(kMaker).Request(*open, answer) != readerkit::kOk || answer.empty() ||
            answer.size() > 33)
            return kUnknownAnswer;
    }
    std::copy(answer.begin(), answer.end(), atr);
    *atrLength = static_cast<unsigned char>(answer.size());
    return readerkit::kOk;
}

SICARD_MAKER_EXPORT int ICC_present(int handle)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    // The transport's own result is returned as it stands.
    return open == nullptr ? readerkit::kFailure : open->port->Present(open->slot);
}

SICARD_MAKER_EXPORT int ICC_tsi_api(int handle, unsigned char length, const unsigned char* apdu,
                                    unsigned char* responseLength, unsigned char* response)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    if (open == nullptr || apdu == nullptr || responseLength == nullptr || response == nullptr)
        return readerkit::kFailure;
    // The command is traced before it is sent. The answer trace below gets the data with SW1 SW2
    // appended, so status 0x6A82 adds the bytes 6A 82 and kFailure adds FF FF.
    readerkit::WireTrace::Command(kMaker, open->name, open->slot, apdu, length);
    std::vector<std::uint8_t> data;
    int status = readerkit::Transmit(*open, open->slot, apdu, length, data);
    // Data that cannot be described by the one-byte length is dropped whole, and the call fails
    // with an empty response instead of being truncated.
    if (data.size() > kLongestResponse) {
        data.clear();
        status = readerkit::kFailure;
    }
    std::copy(data.begin(), data.end(), response);
    *responseLength = static_cast<unsigned char>(data.size());
    std::vector<std::uint8_t> answer = data;
    answer.push_back(static_cast<std::uint8_t>(status >> 8));
    answer.push_back(static_cast<std::uint8_t>(status & 0xFF));
    readerkit::WireTrace::Answer(kMaker, open->name, open->slot, apdu, length, answer.data(),
                                 answer.size(), 0, data.size());
    return status;
}

SICARD_MAKER_EXPORT int ICC_set_NAD(int handle, unsigned char nad)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    // Only 0x12 and 0x13 are accepted; any other code leaves the current selection unchanged.
    if (open == nullptr || (nad != 0x12 && nad != 0x13))
        return readerkit::kFailure;
    // The selection is kept on the handle's OpenPort and applies to every later card call on that
    // handle.
    open->slot = nad == 0x12 ? transport::Slot::User : transport::Slot::Psam;
    return readerkit::kOk;
}

SICARD_MAKER_EXPORT int MEM_Reset(int handle, unsigned char* answerLength, unsigned char* answer)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    if (open == nullptr || answerLength == nullptr || answer == nullptr)
        return readerkit::kFailure;
    std::vector<std::uint8_t> bytes;
    const int status = MemoryCard(kMaker).Request(*open, bytes);
    if (status != readerkit::kOk)
        return status;
    // 33 bytes is the limit the header gives for the buffer of reset bytes.
    if (bytes.size() > 33)
        return readerkit::kFailure;
    std::copy(bytes.begin(), bytes.end(), answer);
    *answerLength = static_cast<unsigned char>(bytes.size());
    return readerkit::kOk;
}

SICARD_MAKER_EXPORT int MEM_read_bin(int handle, int offset, int length, unsigned char* data)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    return open == nullptr ? readerkit::kFailure
                           : MemoryCard(kMaker).Read(*open, offset, length, data);
}

SICARD_MAKER_EXPORT int MEM_read_bin_p(int handle, int page, int offset, int length,
                                       unsigned char* data)
{
    // Each part must fit one byte: page 2 with offset 0x10 gives byte address 2 * 256 + 16 = 528.
    if (page < 0 || page > 0xFF || offset < 0 || offset > 0xFF)
        return readerkit::kFailure;
    return MEM_read_bin(handle, page * 256 + offset, length, data);
}

SICARD_MAKER_EXPORT int MEM_verify(int handle, const unsigned char* code)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    if (open == nullptr || code == nullptr)
        return readerkit::kFailure;
    // Exactly two bytes of code are read.
    return MemoryCard(kMaker).Verify(*open, {code[0], code[1]});
}

SICARD_MAKER_EXPORT int MEM_change_pin(int handle, const unsigned char* oldCode,
                                       const unsigned char* newCode)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    if (open == nullptr || oldCode == nullptr || newCode == nullptr)
        return readerkit::kFailure;
    const MemoryCard card(kMaker);
    // The new code is written only after the old one is accepted; a refused verification returns
    // the card's status without attempting the change.
    const int status = card.Verify(*open, {oldCode[0], oldCode[1]});
    return status != readerkit::kOk ? status : card.Change(*open, {newCode[0], newCode[1]});
}
