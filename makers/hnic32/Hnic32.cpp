// TECSUN reader library stand-in: whole APDUs in, status words out.
#include "hnic32/hnic32.h"

#include <algorithm>

#include "Export.h"
#include "Memory4428.h"
#include "PortTable.h"
#include "WireTrace.h"

using readerkit::OpenPort;
using readerkit::PortTable;

namespace {

// The tag passed with every trace and 4428 call from this library.
constexpr const char* kMaker = "TE";

// Maps a readerkit status to this library's codes: kOk gives 0, kNoCard gives 1, and any other
// status gives -1.
int Code(int status)
{
    if (status == readerkit::kOk)
        return 0;
    return status == readerkit::kNoCard ? 1 : -1;
}

}  // namespace

// A port number with no name in PortTable gives -1. Otherwise the result of Open is returned as
// the handle.
SICARD_MAKER_EXPORT int com_open(int port)
{
    const auto name = PortTable::ComPortName(port);
    return name ? PortTable::Instance().Open(*name) : -1;
}

SICARD_MAKER_EXPORT int com_close(int handle)
{
    return PortTable::Instance().Close(handle) ? 0 : -1;
}

// On success the whole answer is copied into atr, which must be large enough to hold it, and its
// size is stored as one byte. A failed reset is mapped through Code.
SICARD_MAKER_EXPORT int cpu_reset(int handle, unsigned char* atrLength, unsigned char* atr)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    if (open == nullptr || atrLength == nullptr || atr == nullptr)
        return -1;
    std::vector<std::uint8_t> answer;
    const int status = readerkit::ResetCard(*open, open->slot, answer);
    if (status != readerkit::kOk)
        return Code(status);
    std::copy(answer.begin(), answer.end(), atr);
    *atrLength = static_cast<unsigned char>(answer.size());
    return 0;
}

SICARD_MAKER_EXPORT int icc_testcard(int handle)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    return open == nullptr ? -1 : Code(open->port->Present(open->slot));
}

// The response gets only the data, not the status word. The result is the status itself, whose
// high and low bytes are appended to the traced answer as SW1 SW2. Bad arguments give kFailure
// rather than -1.
SICARD_MAKER_EXPORT int cpu_access(int handle, unsigned char length, const unsigned char* apdu,
                                   unsigned int* responseLength, unsigned char* response)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    if (open == nullptr || apdu == nullptr || responseLength == nullptr || response == nullptr)
        return readerkit::kFailure;
    readerkit::WireTrace::Command(kMaker, open->name, open->slot, apdu, length);
    std::vector<std::uint8_t> data;
    const int status = readerkit::Transmit(*open, open->slot, apdu, length, data);
    std::copy(data.begin(), data.end(), response);
    *responseLength = static_cast<unsigned int>(data.size());
    std::vector<std::uint8_t> answer = data;
    answer.push_back(static_cast<std::uint8_t>(status >> 8));
    answer.push_back(static_cast<std::uint8_t>(status & 0xFF));
    readerkit::WireTrace::Answer(kMaker, open->name, open->slot, apdu, length, answer.data(),
                                 answer.size(), 0, data.size());
    return status;
}

// Socket 0 is the user slot and socket 1 the PSAM. The choice stays on the open port and is used
// by later resets, transmits and card tests on this handle.
SICARD_MAKER_EXPORT int cpu_selsocket(int handle, int socket)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    if (open == nullptr || (socket != 0 && socket != 1))
        return -1;
    open->slot = socket == 0 ? transport::Slot::User : transport::Slot::Psam;
    return 0;
}

// Each 4428 call passes its arguments on to Memory4428 with this library's tag.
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
