#include "WDReader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "reader/CommandBuilder.h"

namespace {

constexpr std::size_t kCodeDigits = 4;  // a memory-card code: 2 bytes as hex text

// The first four characters of a code text, or empty when it is shorter.
std::string CodeDigits(const char* code)
{
    if (code == nullptr || strnlen(code, kCodeDigits) < kCodeDigits)
        return {};
    return std::string(code, kCodeDigits);
}

}  // namespace

WDReader::WDReader() : wdcrwv_(std::make_unique<platform::DynamicLibrary>("WDCRWV.dll"))
{
    if (!wdcrwv_->IsLoaded())
        return;
    CT_open = wdcrwv_->Function<CT_openFn>("CT_open");
    CT_close = wdcrwv_->Function<CT_closeFn>("CT_close");
    ICC_reset = wdcrwv_->Function<ICC_resetFn>("ICC_reset");
    ICC_present = wdcrwv_->Function<ICC_presentFn>("ICC_present");
    ICC_tsi_api = wdcrwv_->Function<ICC_tsi_apiFn>("ICC_tsi_api");
    ICC_set_NAD = wdcrwv_->Function<ICC_set_NADFn>("ICC_set_NAD");
    MEM_Reset = wdcrwv_->Function<MEM_ResetFn>("MEM_Reset");
    MEM_read_bin = wdcrwv_->Function<MEM_read_binFn>("MEM_read_bin");
    MEM_read_bin_p = wdcrwv_->Function<MEM_read_bin_pFn>("MEM_read_bin_p");
    MEM_verify = wdcrwv_->Function<MEM_verifyFn>("MEM_verify");
    MEM_change_pin = wdcrwv_->Function<MEM_change_pinFn>("MEM_change_pin");
}

WDReader::~WDReader() = default;

int WDReader::Open(const char* portName, int baudRate, char parity)
{
    NotePort(portName);
    return CT_open != nullptr && portName != nullptr ? CT_open(portName, baudRate, parity) : 0;
}

int WDReader::Close(int handle)
{
    return CT_close != nullptr ? CT_close(handle) : -1;
}

int WDReader::ResetCard(int handle, std::uint8_t* atrLength, std::uint8_t* atr)
{
    return ICC_reset != nullptr ? ICC_reset(handle, atrLength, atr) : kStatusFailure;
}

int WDReader::CardPresent(int handle)
{
    return ICC_present != nullptr ? ICC_present(handle) : kStatusFailure;
}

int WDReader::SelectSlot(int handle, std::uint8_t slot)
{
    NoteSlot(slot);
    return ICC_set_NAD != nullptr ? ICC_set_NAD(handle, slot) : kStatusFailure;
}

int WDReader::MemReset(int handle, std::uint8_t* responseLength, std::uint8_t* response)
{
    return SendCommands(handle, "01052012010100", responseLength, response);
}

// READ BINARY 00 B0 P1 P2 Le: the offset in P1 P2 and the length in Le, as
// lower-case hex digits. An offset or length that does not fit its field is
// refused before anything is sent, and the answer is read into a buffer of
// the driver's own so that no more than `length` bytes ever reach the
// caller's buffer.
int WDReader::MemRead(int handle, int offset, int length, std::uint8_t* buffer)
{
    if (offset < 0 || offset > 0xFFFF || length < 0 || length > 0xFF || buffer == nullptr)
        return kStatusFailure;
    if (length == 0)
        return kStatusOk;
    char position[7] = {};
    std::snprintf(position, sizeof position, "%04x%02x", static_cast<unsigned>(offset),
                  static_cast<unsigned>(length));
    const std::string command = CommandBuilder().Add({"00B0", position}).Text();
    std::uint8_t answerLength = 0;
    std::uint8_t answer[256] = {};
    const int status = SendCommands(handle, command.c_str(), &answerLength, answer);
    if (status != kStatusOk)
        return status;
    if (answerLength != length)
        return kStatusFailure;
    std::memcpy(buffer, answer, answerLength);
    return kStatusOk;
}

int WDReader::MemVerify(int handle, std::uint8_t /*pinLength*/, const char* pin)
{
    const std::string code = CodeDigits(pin);
    if (code.empty())
        return kStatusFailure;
    const std::string command = CommandBuilder().AddWithData("00200000", {code}).Text();
    std::uint8_t answerLength = 0;
    std::uint8_t answer[256] = {};
    return SendCommands(handle, command.c_str(), &answerLength, answer);
}

int WDReader::MemChangePin(int handle, std::uint8_t /*pinLength*/, const char* oldPin,
                           const char* newPin)
{
    const std::string oldCode = CodeDigits(oldPin);
    const std::string newCode = CodeDigits(newPin);
    if (oldCode.empty() || newCode.empty())
        return kStatusFailure;
    const std::string command =
        CommandBuilder().AddWithData("00240000", {"02", oldCode, newCode}).Text();
    std::uint8_t answerLength = 0;
    std::uint8_t answer[256] = {};
    return SendCommands(handle, command.c_str(), &answerLength, answer);
}

int WDReader::ExchangeApdu(int handle, const char* /*apduText*/, const std::uint8_t* apdu,
                           std::uint8_t length, std::uint8_t* responseLength,
                           std::uint8_t* response)
{
    if (ICC_tsi_api == nullptr)
        return kStatusFailure;
    return ICC_tsi_api(handle, length, apdu, responseLength, response) & 0xFFFF;
}
