/*
 * Drives the TECSUN reader through the functions looked up in Hnic32.dll; Memory4428Reader serves
 * the memory-card operations from the same library. A missing function stays null, and each method
 * returns 0 or 0xFFFF without calling it. APDUs go to cpu_access as bytes, and the slot is
 * switched in the library by cpu_selsocket instead of being remembered here.
 */
#include "TEReader.h"

#include "reader/PortNumber.h"

namespace {

// Compared only in ResetCard; CardPresent treats every nonzero result as an empty socket.
constexpr int kNoCardCode = 1;  // icc_testcard: the socket is empty

}  // namespace

TEReader::TEReader() : Memory4428Reader("Hnic32.dll")
{
    const platform::DynamicLibrary& hnic = MakerLibrary();
    if (!hnic.IsLoaded())
        return;
    com_open = hnic.Function<com_openFn>("com_open");
    com_close = hnic.Function<com_closeFn>("com_close");
    cpu_reset = hnic.Function<cpu_resetFn>("cpu_reset");
    icc_testcard = hnic.Function<icc_testcardFn>("icc_testcard");
    cpu_access = hnic.Function<cpu_accessFn>("cpu_access");
    cpu_selsocket = hnic.Function<cpu_selsocketFn>("cpu_selsocket");
}

TEReader::~TEReader() = default;

int TEReader::Open(const char* portName, int /*baudRate*/, char /*parity*/)
{
    NotePort(portName);
    const int number = PortNumber::FromName(portName);
    if (com_open == nullptr || number < 0)
        return 0;
    // The port number goes to com_open unchanged and no baud rate is passed, so "COM1" opens port
    // 1.
    return com_open(number);
}

// The maker's close result is not reported: closing always succeeds here.
int TEReader::Close(int handle)
{
    if (com_close != nullptr)
        com_close(handle);
    return 0;
}

int TEReader::ResetCard(int handle, std::uint8_t* atrLength, std::uint8_t* atr)
{
    if (cpu_reset == nullptr)
        return kStatusFailure;
    if (cpu_reset(handle, atrLength, atr) == 0)
        return kStatusOk;
    // A failed reset maps to 0x6200 only for the empty-socket code; a missing test function or any
    // other code gives 0xFFFF.
    if (icc_testcard != nullptr && icc_testcard(handle) == kNoCardCode)
        return kStatusNoCard;
    return kStatusFailure;
}

int TEReader::CardPresent(int handle)
{
    if (icc_testcard == nullptr)
        return kStatusFailure;
    return icc_testcard(handle) == 0 ? kStatusOk : kStatusNoCard;
}

int TEReader::SelectSlot(int handle, std::uint8_t slot)
{
    if (cpu_selsocket == nullptr || (slot != kUserSlot && slot != kPsamSlot))
        return 0;
    NoteSlot(slot);
    // A user card selects socket 0 and the PSAM socket 1; an unknown slot returns 0 without
    // selecting or noting anything.
    return cpu_selsocket(handle, slot == kUserSlot ? 0 : 1);
}

// The low 16 bits of cpu_access's result are the status word; the response
// length is cut to the byte the callers hold.
int TEReader::ExchangeApdu(int handle, const char* /*apduText*/, const std::uint8_t* apdu,
                           std::uint8_t length, std::uint8_t* responseLength,
                           std::uint8_t* response)
{
    if (cpu_access == nullptr)
        return kStatusFailure;
    unsigned int returned = 0;
    // For example, a result of 0x00016A82 gives status 0x6A82, and a returned length of 0x105
    // becomes 5.
    const int status = cpu_access(handle, length, apdu, &returned, response) & 0xFFFF;
    *responseLength = static_cast<std::uint8_t>(returned & 0xFF);
    return status;
}
