// Key requests in the layout of a "五十六所" machine: hex-text requests, and
// answers with a 4-character header, sealed with a MAC where they carry a
// key; and the IK such a machine issues from its A card.
#include <cctype>
#include <cstring>
#include <string>

#include "SMWork.h"
#include "platform/OperatorUi.h"
#include "platform/PrivateProfile.h"
#include "text/HexText.h"

namespace {

constexpr int kIkDigits = 32;

// How far the steps read into a good answer.
constexpr int kStatusAnswer56 = 4;       // reply code and "00"
constexpr int kProcessKeyAnswer56 = 20;  // and the process key as 16 hex digits
// A sealed "五十六所" answer: the header, `bytes` bytes in hex, the MAC in
// 8 hex digits.
constexpr int SealedAnswer56(int bytes) { return 4 + 2 * bytes + 8; }

}  // namespace

// ---- Diversified keys ----------------------------------------------------

// The answer carries the key encrypted under the working key (the IK
// decrypted under the link key) and a MAC under the same key.
int SMWork::GetKey56(const char* keyLengthCode, const char* keyIndex, const char* divData1,
                     const char* divData2, char* keyOut)
{
    if (!PrepareWorkKey56())
        return 0;
    const std::string request = KeyRequest56(keyLengthCode, keyIndex, divData1, divData2);
    const int keyBytes = 8 * (keyLengthCode[0] - '0');
    std::uint8_t response[kMessageSize] = {};
    int responseLength = 0;
    std::string payloadHex;
    std::uint8_t payload[kMessageSize] = {};
    int payloadLength = 0;
    if (!Ask(request, response, responseLength, SealedAnswer56(keyBytes)) ||
        !ReadKeyAnswer56(response, responseLength, workKey, payloadHex, payload, payloadLength))
        return 0;

    if (payloadLength % 8 != 0 || payloadLength < keyBytes)
        return RefuseResponse();
    std::uint8_t key[kMessageSize] = {};
    TripleDES(WDCRWV_DECRYPT, workKey, payloadLength, payload, key);
    BinToCHex(keyOut, key, keyBytes);
    std::memset(key, 0, sizeof key);
    std::memset(payload, 0, sizeof payload);
    return 1;
}

// F6 names the IK, the factor count, the key length and the key location,
// then the factors.
std::string SMWork::KeyRequest56(const char* keyLengthCode, const char* keyIndex,
                                 const char* divData1, const char* divData2) const
{
    std::string request = "F6";
    request += ikIndex[0];
    request += divData2 != nullptr ? '2' : '1';
    request += keyLengthCode[0];
    request += KeyLocation(keyIndex);
    request += divData1;
    if (divData2 != nullptr)
        request += divData2;
    request += "0000080000000000000000";
    return request;
}

// The working key from the IK, which comes from the settings file when the
// link has none yet.
int SMWork::PrepareWorkKey56()
{
    if ((ikValue[0] == '\0' || ikIndex[0] == '\0') && !LoadIkFromSettings())
        return 0;
    std::uint8_t ik[16];
    CHexToBin(ik, ikValue, kIkDigits);
    TripleDES(WDCRWV_DECRYPT, reinterpret_cast<const std::uint8_t*>(linkKey), 16, ik, workKey);
    std::memset(ik, 0, sizeof ik);
    return 1;
}

// A "五十六所" key answer: 4 header characters, the payload in hex, and 8
// hex digits of MAC over the payload bytes under `macKey`. Refuses an answer
// without room for a payload, with an odd or non-hex payload, or whose MAC
// does not match.
int SMWork::ReadKeyAnswer56(const std::uint8_t* response, int responseLength,
                            const std::uint8_t* macKey, std::string& payloadHex,
                            std::uint8_t* payload, int& payloadLength)
{
    const int digits = responseLength - 12;
    const char* text = reinterpret_cast<const char*>(response);
    if (digits < 16 || digits % 2 != 0 ||
        !HexText::HasDigits(text + 4, static_cast<std::size_t>(digits) + 8))
        return RefuseResponse();
    payloadHex.assign(text + 4, static_cast<std::size_t>(digits));
    payloadLength = digits / 2;
    CHexToBin(payload, text + 4, digits);
    std::uint8_t mac[4];
    CHexToBin(mac, text + 4 + digits, 8);

    const std::uint8_t zeros[8] = {};
    std::uint8_t computed[8] = {};
    TripleMAC(macKey, zeros, payloadLength, payload, computed);
    if (std::memcmp(computed, mac, 4) != 0)
        return RefuseMac();
    return 1;
}

// ---- Process keys --------------------------------------------------------

// Two requests: the first names the key and the card's diversification
// data, the second hands over the process data and is answered with the
// process key in clear hex.
int SMWork::GetProcessKey56(const char* keyIndex, const char* divData, const char* procData,
                            char* keyOut)
{
    std::uint8_t response[kMessageSize] = {};
    int responseLength = 0;
    if (!Ask("100" + KeyLocation(keyIndex) + divData, response, responseLength, kStatusAnswer56))
        return 0;
    std::memset(response, 0, sizeof response);
    if (!Ask(std::string("C20") + procData, response, responseLength, kProcessKeyAnswer56))
        return 0;
    if (!HexText::HasDigits(reinterpret_cast<const char*>(response + 4), 16))
        return RefuseResponse();
    std::memcpy(keyOut, response + 4, 16);
    keyOut[16] = '\0';
    return 1;
}

// ---- The IK --------------------------------------------------------------

// IKINDEX, IKLENGTH and IKVALUE of section SM, from one reading of the file
// (another process may store a new IK meanwhile); taken only when all three
// are usable, so that a half-read IK never reaches a request.
int SMWork::LoadIkFromSettings()
{
    const platform::PrivateProfile profile =
        platform::PrivateProfile(platform::PrivateProfile::SettingsPath()).Snapshot();
    const std::string index = profile.GetString("SM", "IKINDEX", "", sizeof ikIndex);
    const int length = profile.GetInt("SM", "IKLENGTH", -1);
    std::string value;
    if (length >= kIkDigits) {
        const int kept = length < 255 ? length : 255;
        value = profile.GetString("SM", "IKVALUE", "", static_cast<std::size_t>(kept) + 1);
    }
    if (index.empty() || length == -1 || value.size() < static_cast<std::size_t>(kIkDigits) ||
        !HexText::HasDigits(value.c_str(), value.size())) {
        platform::OperatorUi::Show("读INI文件失败！");
        return 0;
    }
    KeepIk(index[0], value);
    return 1;
}

// The index and the value in memory stay a pair: the next request uses the
// IK under its own index.
void SMWork::KeepIk(char index, const std::string& value)
{
    ikIndex[0] = index;
    ikIndex[1] = '\0';
    std::memset(ikValue, 0, sizeof ikValue);
    std::memcpy(ikValue, value.data(), value.size());
}

// The machine issues a new IK under `newIKIndex` once its A card is in and
// `aCardCode` opens it; the link keeps it and stores it in the settings
// file, then tells the machine it is done (FE).
int SMWork::SetKeyToSM(const char* newIKIndex, const char* aCardCode)
{
    if (!MaySetIk(newIKIndex, aCardCode))
        return 0;
    const char index = newIKIndex[0];
    std::string ikHex;
    if (!ReceiveNewIk(index, aCardCode, ikHex))
        return 0;
    KeepIk(index, ikHex);
    if (!StoreIk(index, ikHex))
        return 0;
    std::uint8_t response[kMessageSize] = {};
    int responseLength = 0;
    if (!Ask(std::string("FE"), response, responseLength, kStatusAnswer56))
        return 0;
    return 1;
}

// Only a "五十六所" machine reached directly issues an IK, from well-formed
// texts, and only once the operator confirms its A card is in.
bool SMWork::MaySetIk(const char* newIKIndex, const char* aCardCode)
{
    if (linkMode == kViaFrontEnd) {
        platform::OperatorUi::Show("连接前置机不允许设置IK！");
        return false;
    }
    if (smType == kModel30) {
        platform::OperatorUi::Show("三零所机型无需设置IK！");
        return false;
    }
    if (RefuseModel())
        return false;
    const bool indexValid = newIKIndex != nullptr &&
                            std::isalnum(static_cast<unsigned char>(newIKIndex[0])) != 0;
    return Require(indexValid, "IK索引错误，应为一个字母或数字！") &&
           Require(aCardCode != nullptr && std::strlen(aCardCode) == 8, "A卡密码错误，应为8个字符！") &&
           HavePrimitives() && platform::OperatorUi::Ask("请确认加密机是否插入A卡？");
}

// The A card's code (FC), the link key (F0) and the new index (F2) go to
// the machine; the answer to F4 carries the new IK, encrypted under the
// link key, with a MAC under the link key.
int SMWork::ReceiveNewIk(char index, const char* aCardCode, std::string& ikHex)
{
    char linkKeyHex[33] = {};
    BinToCHex(linkKeyHex, reinterpret_cast<const std::uint8_t*>(linkKey), 16);
    const struct {
        std::string request;
        int answerLength;
    } steps[] = {
        {std::string("FC") + aCardCode, kStatusAnswer56},
        {std::string("F0") + linkKeyHex, kStatusAnswer56},
        {std::string("F2") + index + "0", kStatusAnswer56},
        {std::string("F4") + index + "00000080000000000000000", SealedAnswer56(kIkDigits / 2)},
    };
    std::uint8_t response[kMessageSize] = {};
    int responseLength = 0;
    for (const auto& step : steps) {
        std::memset(response, 0, sizeof response);
        if (!Ask(step.request, response, responseLength, step.answerLength))
            return 0;
    }
    std::uint8_t payload[kMessageSize] = {};
    int payloadLength = 0;
    if (!ReadKeyAnswer56(response, responseLength, reinterpret_cast<const std::uint8_t*>(linkKey),
                         ikHex, payload, payloadLength))
        return 0;
    if (ikHex.size() < static_cast<std::size_t>(kIkDigits) || ikHex.size() > 255)
        return RefuseResponse();
    return 1;
}

// The three keys land in one replacement of the file, so that a new index
// never pairs with an old value. An IK that could not be stored is a
// failure: the next process would not have it.
int SMWork::StoreIk(char index, const std::string& ikHex)
{
    const platform::PrivateProfile profile(platform::PrivateProfile::SettingsPath());
    const bool stored = profile.WriteStrings("SM", {{"IKINDEX", std::string(1, index)},
                                                    {"IKLENGTH", std::to_string(ikHex.size())},
                                                    {"IKVALUE", ikHex}});
    if (!stored) {
        platform::OperatorUi::Show("写INI文件失败！");
        return 0;
    }
    return 1;
}
