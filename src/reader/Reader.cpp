/*
 * Holds what every driver shares: the primitives looked up in wdcrwv.dll, do-nothing defaults for
 * the optional operations, and the batch loop. SendCommands parses a whole string first, then
 * converts, traces and exchanges each APDU in turn through the driver's ExchangeApdu.
 */
#include "Reader.h"

#include <vector>

#include "platform/OperatorUi.h"
#include "reader/CommandString.h"
#include "reader/CommandTrace.h"

Reader::Reader() : primitives_(std::make_unique<platform::DynamicLibrary>("wdcrwv.dll"))
{
    if (!primitives_->IsLoaded())
        return;
    CHexToBin = primitives_->Function<CHexToBinFn>("CHexToBin");
    BinToCHex = primitives_->Function<BinToCHexFn>("BinToCHex");
    SHA1 = primitives_->Function<SHA1Fn>("SHA1");
    SingleDES = primitives_->Function<SingleDESFn>("SingleDES");
    TripleDES = primitives_->Function<TripleDESFn>("TripleDES");
    SingleMAC = primitives_->Function<SingleMACFn>("SingleMAC");
    TripleMAC = primitives_->Function<TripleMACFn>("TripleMAC");
}

Reader::~Reader() = default;

int Reader::ReadSerialNumber(int, int, char*) { return 0; }

int Reader::ReadVersion(int, int, char*) { return 0; }

int Reader::MemReset(int, std::uint8_t*, std::uint8_t*) { return 0; }

int Reader::MemRead(int, int, int, std::uint8_t*) { return 0; }

int Reader::MemVerify(int, std::uint8_t, const char*) { return 0; }

int Reader::MemChangePin(int, std::uint8_t, const char*, const char*) { return 0; }

void Reader::NotePort(const char* portName)
{
    tracedPort_ = portName != nullptr && *portName != '\0' ? portName : "-";
    // Opening a port sets the traced slot back to the user card until the driver's SelectSlot
    // notes another.
    tracedSlot_ = kUserSlot;
}

int Reader::SendCommands(int handle, const char* commands, std::uint8_t* responseLength,
                         std::uint8_t* response)
{
    const CommandTrace trace(tracedPort_, tracedSlot_);
    std::vector<CommandString::Apdu> apdus;
    if (!CommandString::Parse(commands, apdus)) {
        trace.Refused("not sent: the command string is not well formed");
        return kStatusFailure;
    }
    if (CHexToBin == nullptr) {
        trace.Refused("not sent: no hex conversion, the primitives library is not loaded");
        return kStatusFailure;
    }

    for (std::size_t i = 0; i < apdus.size(); ++i) {
        // 256 bytes hold the largest length, 255; Parse has already checked that these 2 * length
        // digits are hex.
        std::uint8_t apdu[256] = {};
        CHexToBin(apdu, apdus[i].text.data(), 2 * apdus[i].length);
        trace.Command(apdu, apdus[i].length);
        // Each APDU writes into the same response buffer, so after a full batch it holds the last
        // APDU's data.
        const int status = ExchangeApdu(handle, apdus[i].text.data(), apdu, apdus[i].length,
                                        responseLength, response);
        trace.Answer(apdu, apdus[i].length, status, response,
                     responseLength != nullptr ? *responseLength : 0);
        if (status != kStatusOk) {
            // The operator is told only when the failing APDU was not the first, because earlier
            // APDUs of the batch already reached the card.
            if (i > 0)
                platform::OperatorUi::Show("命令执行中失败！");
            return status;
        }
    }
    return kStatusOk;
}
