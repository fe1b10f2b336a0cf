// CRET reader library stand-in: answers to reset and responses as hex text.
#include "cr32/cr32.h"

#include <cstring>
#include <optional>
#include <string>

#include "Export.h"
#include "PortTable.h"
#include "WireTrace.h"

using readerkit::OpenPort;
using readerkit::PortTable;

namespace {

constexpr const char* kMaker = "CR";

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::vector<std::uint8_t>> Bytes(const char* text, std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = high < 0 ? -1 : HexDigit(text[2 * i + 1]);
        if (low < 0)
            return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return bytes;
}

void WriteHex(const std::vector<std::uint8_t>& bytes, char* text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    text[2 * bytes.size()] = '\0';
}

}  // namespace

SICARD_MAKER_EXPORT int bmc_init(unsigned char port, int /*baudRate*/)
{
    const auto name = PortTable::ComPortName(port);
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
    if (!apdu)
        return -2;
    readerkit::WireTrace::Command(kMaker, open->name, open->slot, apdu->data(), apdu->size());

    std::vector<std::uint8_t> data;
    const int status = readerkit::Transmit(*open, open->slot, apdu->data(), apdu->size(), data);
    if (status == readerkit::kFailure || status == readerkit::kNoCard || data.size() > 253)
        return -1;
    // Reader header: slot, 00, the number of bytes after the header.
    std::vector<std::uint8_t> answer = {
        static_cast<std::uint8_t>(open->slot == transport::Slot::User ? 0 : 1), 0x00,
        static_cast<std::uint8_t>(data.size() + 2)};
    answer.insert(answer.end(), data.begin(), data.end());
    answer.push_back(static_cast<std::uint8_t>(status >> 8));
    answer.push_back(static_cast<std::uint8_t>(status & 0xFF));
    WriteHex(answer, responseText);
    readerkit::WireTrace::Answer(kMaker, open->name, open->slot, answer.data(), answer.size());
    return 0;
}
