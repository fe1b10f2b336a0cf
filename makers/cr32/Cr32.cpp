// CRET reader library stand-in: answers to reset and responses as hex text.
#include "cr32/cr32.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "Export.h"
#include "PortTable.h"
#include "WireTrace.h"
#include "text/HexText.h"

using readerkit::OpenPort;
using readerkit::PortTable;

namespace {

// Label that tags this library's entries in the wire trace.
constexpr const char* kMaker = "CR";

// The APDU's 2 * count hex digits as bytes; the text need not end after them.
std::optional<std::vector<std::uint8_t>> Bytes(const char* text, std::size_t count)
{
    // strnlen stops at 2 * count, so only the digits the length covers are read; a text that ends
    // sooner is refused.
    if (strnlen(text, 2 * count) != 2 * count)
        return std::nullopt;
    return HexText::ToBytes(std::string_view(text, 2 * count));
}

void WriteHex(const std::vector<std::uint8_t>& bytes, char* text)
{
    const std::string hex = HexText::FromBytes(bytes);
    // The caller's buffer must hold the hex digits and the NUL.
    std::memcpy(text, hex.c_str(), hex.size() + 1);
}

}  // namespace

SICARD_MAKER_EXPORT int bmc_init(unsigned char port, int /*baudRate*/)
{
    const auto name = PortTable::ComPortName(port);
    // The baud rate is ignored; a port number without a name gives -1.
    return name ? PortTable::Instance().Open(*name) : -1;
}

SICARD_MAKER_EXPORT short bm_close(int handle)
{
    return PortTable::Instance().Close(handle) ? 0 : -1;
}

SICARD_MAKER_EXPORT short bmc_dev_selcard(int handle, unsigned char slot)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    if (open == nullptr || slot > 1)
        return -1;
    // The slot is stored on the open port and used by every later reset, card test and exchange on
    // this handle.
    open->slot = slot == 0 ? transport::Slot::User : transport::Slot::Psam;
    return 0;
}

SICARD_MAKER_EXPORT short bmc_cpu_reset(int handle, char* atrText)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    if (open == nullptr || atrText == nullptr)
        return -1;
    std::vector<std::uint8_t> atr;
    const int status = readerkit::ResetCard(*open, open->slot, atr);
    if (status != readerkit::kOk)
        return status == readerkit::kNoCard ? 1 : -1;
    WriteHex(atr, atrText);
    return 0;
}

SICARD_MAKER_EXPORT short bmc_dev_testcard(int handle)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    if (open == nullptr)
        return -1;
    const int status = open->port->Present(open->slot);
    return status == readerkit::kOk ? 0 : status == readerkit::kNoCard ? 1 : -1;
}

SICARD_MAKER_EXPORT short bmc_cpu_cmd(int handle, const char* apduText, unsigned char length,
                                      int reserved1, int reserved2, char* responseText)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    if (open == nullptr || apduText == nullptr || responseText == nullptr || reserved1 != 0 ||
        reserved2 != 0)
        return -1;
    const auto apdu = Bytes(apduText, length);
    // -2 marks an APDU text that is too short or not hex, apart from the -1 of a bad handle or
    // argument.
    if (!apdu)
        return -2;
    readerkit::WireTrace::Command(kMaker, open->name, open->slot, apdu->data(), apdu->size());

    std::vector<std::uint8_t> data;
    const int status = readerkit::Transmit(*open, open->slot, apdu->data(), apdu->size(), data);
    // Any other status is taken as the card's status word. The 253 limit keeps the header's count
    // byte, which holds the data plus two status bytes, within 255.
    if (status == readerkit::kFailure || status == readerkit::kNoCard || data.size() > 253)
        return -1;
    // Reader header: slot, 00, the number of bytes after the header; then the
    // data and the status word.
    std::vector<std::uint8_t> answer(3 + data.size() + 2);
    answer[0] = static_cast<std::uint8_t>(open->slot == transport::Slot::User ? 0 : 1);
    answer[1] = 0x00;
    // Example: data 12 34 with status 9000 in the user slot gives 00 00 04 12 34 90 00, the text
    // 00000412349000; no data gives the 10 digits 0000029000.
    answer[2] = static_cast<std::uint8_t>(data.size() + 2);
    std::copy(data.begin(), data.end(), answer.begin() + 3);
    answer[answer.size() - 2] = static_cast<std::uint8_t>(status >> 8);
    answer[answer.size() - 1] = static_cast<std::uint8_t>(status & 0xFF);
    WriteHex(answer, responseText);
    // Traced after the text is written; the header length 3 and the data length are passed
    // alongside the answer.
    readerkit::WireTrace::Answer(kMaker, open->name, open->slot, apdu->data(), apdu->size(),
                                 answer.data(), answer.size(), 3, data.size());
    return 0;
}
