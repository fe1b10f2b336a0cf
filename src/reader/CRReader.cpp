/*
 * Drives the CRET reader through the functions looked up in cr32.dll, which exchange commands and
 * answers as hex text. A missing function stays null, and each method then returns 0, -1 or 0xFFFF
 * without calling it. Open and SelectSlot also note the port and slot for the command trace.
 * ResetCard and ExchangeApdu turn the hex answers into bytes with the base's CHexToBin, so they
 * fail as well when the primitives library did not load.
 */
#include "CRReader.h"

#include <cstring>

#include "reader/PortNumber.h"

namespace {

// Both hex answers are written into zeroed buffers of this size, and digits are counted only up to
// one less, so a text with no terminator still stops.
constexpr std::size_t kTextBuffer = 1024;
constexpr std::size_t kLongestAtr = 33;
constexpr std::size_t kHeaderDigits = 6;  // the reader's 3-byte header before the data
constexpr std::size_t kStatusDigits = 4;
constexpr short kNoCardCode = 1;          // bmc_dev_testcard: the slot is empty

}  // namespace

// cr32_ owns the loaded library and keeps the looked-up functions valid for the reader's life; if
// it does not load, every function stays null.
CRReader::CRReader() : cr32_(std::make_unique<platform::DynamicLibrary>("cr32.dll"))
{
    if (!cr32_->IsLoaded())
        return;
    bmc_init = cr32_->Function<bmc_initFn>("bmc_init");
    bm_close = cr32_->Function<bm_closeFn>("bm_close");
    bmc_dev_selcard = cr32_->Function<bmc_dev_selcardFn>("bmc_dev_selcard");
    bmc_cpu_reset = cr32_->Function<bmc_cpu_resetFn>("bmc_cpu_reset");
    bmc_dev_testcard = cr32_->Function<bmc_dev_testcardFn>("bmc_dev_testcard");
    bmc_cpu_cmd = cr32_->Function<bmc_cpu_cmdFn>("bmc_cpu_cmd");
}

CRReader::~CRReader() = default;

int CRReader::Open(const char* portName, int baudRate, char /*parity*/)
{
    NotePort(portName);
    const int number = PortNumber::FromName(portName);
    if (bmc_init == nullptr || number < 0)
        return 0;
    // The port number goes to bmc_init unchanged, so "COM1" is port 1 here. A null function or a
    // name that is too short gives 0 without a call.
    return bmc_init(static_cast<unsigned char>(number), baudRate);
}

int CRReader::Close(int handle)
{
    return bm_close != nullptr ? bm_close(handle) : -1;
}

int CRReader::ResetCard(int handle, std::uint8_t* atrLength, std::uint8_t* atr)
{
    if (bmc_cpu_reset == nullptr || CHexToBin == nullptr)
        return kStatusFailure;
    char text[kTextBuffer] = {};
    if (bmc_cpu_reset(handle, text) != 0) {
        // Only the library's empty-slot code maps to 0x6200; any other failed reset, or a missing
        // test function, is a failure.
        if (bmc_dev_testcard != nullptr && bmc_dev_testcard(handle) == kNoCardCode)
            return kStatusNoCard;
        return kStatusFailure;
    }
    // An answer that is no whole number of bytes, or longer than an answer
    // to reset can be, is refused rather than copied.
    const std::size_t digits = strnlen(text, kTextBuffer - 1);
    // For example, 26 digits give 13 bytes, while 27 digits or 68 digits (34 bytes) are refused.
    if (digits == 0 || digits % 2 != 0 || digits / 2 > kLongestAtr)
        return kStatusFailure;
    if (CHexToBin(atr, text, static_cast<int>(digits)) != 0)
        return kStatusFailure;
    *atrLength = static_cast<std::uint8_t>(digits / 2);
    return kStatusOk;
}

int CRReader::CardPresent(int handle)
{
    if (bmc_dev_testcard == nullptr)
        return kStatusFailure;
    // Every nonzero result counts as an empty slot here, whereas ResetCard maps only the
    // empty-slot code.
    return bmc_dev_testcard(handle) == 0 ? kStatusOk : kStatusNoCard;
}

int CRReader::SelectSlot(int handle, std::uint8_t slot)
{
    if (bmc_dev_selcard == nullptr || (slot != kUserSlot && slot != kPsamSlot))
        return 0;
    NoteSlot(slot);
    // A user card selects socket 0 and the PSAM socket 1; the slot is noted for the trace only
    // once it is known to be valid.
    return bmc_dev_selcard(handle, slot == kUserSlot ? 0 : 1);
}

int CRReader::ExchangeApdu(int handle, const char* apduText, const std::uint8_t* /*apdu*/,
                           std::uint8_t length, std::uint8_t* responseLength,
                           std::uint8_t* response)
{
    if (bmc_cpu_cmd == nullptr)
        return kStatusFailure;
    char text[kTextBuffer] = {};
    if (bmc_cpu_cmd(handle, apduText, length, 0, 0, text) != 0)
        return kStatusFailure;

    // Header, data, status word. A text too short to hold the header and
    // the status word, or with more data than a length byte can count, is
    // a reader failure.
    const std::size_t digits = strnlen(text, kTextBuffer - 1);
    // For example, 18 digits are 6 of header, 8 of data (4 response bytes) and 4 of status; fewer
    // than 10 digits leave no status word.
    if (digits < kHeaderDigits + kStatusDigits || digits % 2 != 0 ||
        (digits - kHeaderDigits - kStatusDigits) / 2 > 0xFF)
        return kStatusFailure;
    const std::size_t dataDigits = digits - kHeaderDigits - kStatusDigits;
    std::uint8_t status[2] = {};
    if (CHexToBin(status, text + digits - kStatusDigits, kStatusDigits) != 0)
        return kStatusFailure;
    if (dataDigits > 0 &&
        CHexToBin(response, text + kHeaderDigits, static_cast<int>(dataDigits)) != 0)
        return kStatusFailure;
    *responseLength = static_cast<std::uint8_t>(dataDigits / 2);
    // Status digits "9000" give 0x9000; any other status word is returned as it is, so that
    // SendCommands stops on it.
    return status[0] << 8 | status[1];
}
