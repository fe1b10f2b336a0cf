#include "Reader.h"

#include <vector>

#include "platform/OperatorUi.h"
#include "reader/CommandString.h"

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

int Reader::SendCommands(int handle, const char* commands, std::uint8_t* responseLength,
                         std::uint8_t* response)
{
    std::vector<CommandString::Apdu> apdus;
    if (!CommandString::Parse(commands, apdus) || CHexToBin == nullptr)
        return kStatusFailure;

    for (std::size_t i = 0; i < apdus.size(); ++i) {
        std::uint8_t apdu[256] = {};
        CHexToBin(apdu, apdus[i].text.data(), 2 * apdus[i].length);
        const int status = ExchangeApdu(handle, apdus[i].text.data(), apdu, apdus[i].length,
                                        responseLength, response);
        if (status != kStatusOk) {
            if (i > 0)
                platform::OperatorUi::Show("命令执行中失败！");
            return status;
        }
    }
    return kStatusOk;
}
