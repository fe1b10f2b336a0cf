#include "MWReader.h"

#include <cstring>

#include "reader/PortNumber.h"

namespace {

constexpr std::uint8_t kInformationBlock = 0x40;  // PCB of the command blocks
constexpr std::size_t kBlockBuffer = 1000;
constexpr std::size_t kAnswerBuffer = 1024;

}  // namespace

MWReader::MWReader() : Memory4428Reader("Mwic_32.dll")
{
    const platform::DynamicLibrary& mwic = MakerLibrary();
    if (!mwic.IsLoaded())
        return;
    ic_init = mwic.Function<ic_initFn>("ic_init");
    ic_exit = mwic.Function<ic_exitFn>("ic_exit");
    get_status = mwic.Function<get_statusFn>("get_status");
    sam_slt_reset = mwic.Function<sam_slt_resetFn>("sam_slt_reset");
    sam_slt_protocol = mwic.Function<sam_slt_protocolFn>("sam_slt_protocol");
    srd_snr = mwic.Function<srd_snrFn>("srd_snr");
    srd_ver = mwic.Function<srd_verFn>("srd_ver");
}

MWReader::~MWReader() = default;

// The maker numbers ports from 0: "COM1" and "USB1" are port 0.
int MWReader::Open(const char* portName, int baudRate, char /*parity*/)
{
    NotePort(portName);
    const int number = PortNumber::FromName(portName);
    if (ic_init == nullptr || number < 0)
        return 0;
    return ic_init(number - 1, baudRate);
}

int MWReader::Close(int handle)
{
    return ic_exit != nullptr ? ic_exit(handle) : -1;
}

int MWReader::ResetCard(int handle, std::uint8_t* atrLength, std::uint8_t* atr)
{
    if (sam_slt_reset == nullptr)
        return kStatusFailure;
    if (sam_slt_reset(handle, static_cast<std::uint8_t>(slot_), atrLength, atr) == 0)
        return kStatusOk;
    if (slot_ == 0) {
        // A memory card gives no answer to reset of its own; it is found by
        // the memory-card check and reported with an empty answer, which
        // names no card operating system.
        if (MemReset(handle, nullptr, nullptr) == kStatusOk) {
            *atrLength = 0;
            return kStatusOk;
        }
        if (CardPresent(handle) == kStatusNoCard)
            return kStatusNoCard;
    }
    return kStatusFailure;
}

int MWReader::CardPresent(int handle)
{
    short status = 0;
    if (get_status == nullptr || get_status(handle, &status) != 0)
        return kStatusFailure;
    if (status == 1)
        return kStatusOk;
    return status == 0 ? kStatusNoCard : kStatusFailure;
}

int MWReader::SelectSlot(int /*handle*/, std::uint8_t slot)
{
    if (slot != kUserSlot && slot != kPsamSlot)
        return 0;
    slot_ = slot == kUserSlot ? 0 : 1;
    NoteSlot(slot);
    return 0;
}

int MWReader::ReadSerialNumber(int handle, int length, char* buffer)
{
    return srd_snr != nullptr ? srd_snr(handle, length, buffer) : -1;
}

int MWReader::ReadVersion(int handle, int length, char* buffer)
{
    if (srd_ver != nullptr)
        srd_ver(handle, length, buffer);
    return 0;
}

// NAD (the slot), PCB, LEN, the APDU, and EDC = PCB ^ LEN ^ every APDU byte.
// The answer block has the same frame; its information field is the
// response data followed by SW1 SW2.
int MWReader::ExchangeApdu(int handle, const char* /*apduText*/, const std::uint8_t* apdu,
                           std::uint8_t length, std::uint8_t* responseLength,
                           std::uint8_t* response)
{
    if (sam_slt_protocol == nullptr)
        return kStatusFailure;
    std::uint8_t block[kBlockBuffer] = {};
    block[0] = static_cast<std::uint8_t>(slot_);
    block[1] = kInformationBlock;
    block[2] = length;
    std::memcpy(block + 3, apdu, length);
    std::uint8_t edc = kInformationBlock ^ length;
    for (std::size_t i = 0; i < length; ++i)
        edc ^= apdu[i];
    block[3 + length] = edc;

    std::uint8_t answer[kAnswerBuffer] = {};
    // A refused exchange, or an answer without room for a status word, is
    // a reader failure: there is no status word to read.
    if (sam_slt_protocol(handle, static_cast<std::uint8_t>(slot_), length + 4, block,
                         responseLength, answer) != 0)
        return kStatusFailure;
    const std::size_t informationLength = answer[2];
    if (informationLength < 2)
        return kStatusFailure;
    const std::size_t dataLength = informationLength - 2;
    std::memcpy(response, answer + 3, dataLength);
    return answer[3 + dataLength] << 8 | answer[4 + dataLength];
}
