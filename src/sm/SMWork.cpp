// Construction of the link, the Watchdata primitives it uses, and the
// checks applied to every answer of a machine.
#include "SMWork.h"

#include <cstdio>
#include <cstring>

#include "platform/DynamicLibrary.h"
#include "platform/OperatorUi.h"
#include "text/HexText.h"

namespace {

// The link key shared with the machines: 16 characters used as a 16-byte
// triple-DES key.
constexpr char kLinkKey[] = "PRKVTQWHLZ051117";

}  // namespace

SMWork::SMWork() : primitives_(std::make_unique<platform::DynamicLibrary>("wdcrwv.dll"))
{
    smType = 0;
    linkMode = 0;
    hostPort = 0;
    std::memset(hostIP, 0, sizeof hostIP);
    std::memset(ikValue, 0, sizeof ikValue);
    std::memset(workKey, 0, sizeof workKey);
    std::memset(ikIndex, 0, sizeof ikIndex);
    std::memset(linkKey, 0, sizeof linkKey);
    std::memcpy(linkKey, kLinkKey, 16);

    if (primitives_->IsLoaded()) {
        CHexToBin = primitives_->Function<CHexToBinFn>("CHexToBin");
        BinToCHex = primitives_->Function<BinToCHexFn>("BinToCHex");
        TripleDES = primitives_->Function<TripleDESFn>("TripleDES");
        TripleMAC = primitives_->Function<TripleMACFn>("TripleMAC");
    }
}

// An open connection is closed with the link; the working key does not
// outlive it in memory.
SMWork::~SMWork()
{
    sock.Close();
    std::memset(workKey, 0, sizeof workKey);
    std::memset(ikValue, 0, sizeof ikValue);
}

bool SMWork::HavePrimitives() const
{
    if (CHexToBin != nullptr && BinToCHex != nullptr && TripleDES != nullptr &&
        TripleMAC != nullptr)
        return true;
    platform::OperatorUi::Show("无法加载加密函数库wdcrwv.dll，不能向加密机申请密钥！");
    return false;
}

// Key requests need a known model; a link that never connected, or that
// was set up without choosing one, has none.
bool SMWork::RefuseModel() const
{
    if (smType == kModel30 || smType == kModel56)
        return false;
    platform::OperatorUi::Show("加密机类型未设置，请重新设置加密机！");
    return true;
}

std::string SMWork::KeyLocation(const char* keyIndex)
{
    const int v = HexText::ParseNumber(keyIndex != nullptr ? keyIndex : "", 16);
    const int ss = v % 10 + 1;
    const int w = v / 10;
    const int gg = w % 32;
    const int d = (w / 32) % 10;
    char text[8];
    std::snprintf(text, sizeof text, "%d%02d%02d", d < 0 ? 0 : d, gg < 0 ? 0 : gg,
                  ss < 0 ? 0 : ss);
    return text;
}

// Byte 0 "A" ("三零所") or characters 2 and 3 "00" ("五十六所") mark a
// good answer.
bool SMWork::HeaderIsGood(const std::uint8_t* response, int responseLength) const
{
    if (smType == kModel30)
        return responseLength >= 1 && response[0] == 'A';
    if (smType == kModel56)
        return responseLength >= 4 && response[2] == '0' && response[3] == '0';
    return true;
}

// Nothing frames an answer, so its length comes from the step that asked:
// a good answer is awaited until it holds every field the step reads; an
// error answer is taken as soon as its header shows it is one.
std::size_t SMWork::NeededLength(const std::uint8_t* received, std::size_t count,
                                 int answerLength) const
{
    const std::size_t header = smType == kModel56 ? 4 : 1;
    if (count < header)
        return header;
    return HeaderIsGood(received, static_cast<int>(count)) ? static_cast<std::size_t>(answerLength)
                                                           : count;
}

// A bad header shows the machine's error code from byte 9. A good answer
// too short for the fields the caller reads is refused the same way, with
// the code 0, so that no field is read beyond what arrived.
int SMWork::CheckResponse(const std::uint8_t* response, int responseLength,
                          int requiredLength) const
{
    if (!HeaderIsGood(response, responseLength)) {
        const unsigned code = responseLength > 9 ? response[9] : 0;
        const char* text = smType == kModel30 ? "三零所加密机返回值错误！错误编号为："
                                              : "五十六所加密机返回值错误！错误编号为：";
        char number[8];
        std::snprintf(number, sizeof number, "0x%x", code);
        platform::OperatorUi::Show(std::string(text) + number);
        return 0;
    }
    if (responseLength < requiredLength)
        return RefuseResponse();
    return 1;
}

// An answer that passed the header check but cannot be used (too short,
// malformed fields): the model's error message with the code 0.
int SMWork::RefuseResponse() const
{
    platform::OperatorUi::Show(smType == kModel30 ? "三零所加密机返回值错误！错误编号为：0x0"
                                                  : "五十六所加密机返回值错误！错误编号为：0x0");
    return 0;
}
