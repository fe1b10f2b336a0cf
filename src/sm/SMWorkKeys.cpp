// Key requests: diversified keys and process keys from either model, and a
// new IK from a "五十六所" machine.
#include <cctype>
#include <cstring>
#include <string>

#include "SMWork.h"
#include "platform/OperatorUi.h"
#include "platform/PrivateProfile.h"
#include "text/HexText.h"

namespace {

constexpr int kIkDigits = 32;
constexpr const char* kMacFailed = "MAC验证失败！";

// How far the steps read into a good answer.
constexpr int kKeyAnswer30 = 29;         // key or token in bytes 9..24, check value in 25..28
constexpr int kKeyBytesAnswer30 = 19;    // 8 key bytes in 11..18
constexpr int kStatusAnswer56 = 4;       // reply code and "00"
constexpr int kProcessKeyAnswer56 = 20;  // and the process key as 16 hex digits
// A sealed "五十六所" answer: the header, `bytes` bytes in hex, the MAC in
// 8 hex digits.
constexpr int SealedAnswer56(int bytes) { return 4 + 2 * bytes + 8; }

// Shows `message` and returns false unless `valid`.
bool Require(bool valid, const char* message)
{
    if (!valid)
        platform::OperatorUi::Show(message);
    return valid;
}

// The 12-byte header of every "三零所" request: command code, 8 zero bytes,
// key index.
void Header30(std::uint8_t* request, std::uint8_t command1, std::uint8_t command2,
              const std::uint8_t* keyIndex)
{
    request[0] = command1;
    request[1] = command2;
    std::memset(request + 2, 0, 8);
    request[10] = keyIndex[0];
    request[11] = keyIndex[1];
}

}  // namespace

// ---- Diversified keys ----------------------------------------------------

int SMWork::GetKeyFromSM(const char* keyLengthCode, const char* keyIndex, const char* divData1,
                         const char* divData2, char* keyOut)
{
    if (RefuseModel())
        return 0;
    const bool codeValid = keyLengthCode != nullptr &&
                           (std::strcmp(keyLengthCode, "1") == 0 || std::strcmp(keyLengthCode, "2") == 0);
    if (!Require(codeValid, "密钥长度标志错误，应为1或2！") ||
        !Require(keyIndex != nullptr && (smType == kModel56 || HexText::IsExactly(keyIndex, 4)),
                 "密钥索引错误，应为4位十六进制数！") ||
        !Require(HexText::IsExactly(divData1, 16) &&
                     (divData2 == nullptr || HexText::IsExactly(divData2, 16)),
                 "分散因子错误，应为16位十六进制数！") ||
        !Require(keyOut != nullptr, "输出缓冲区为空！") || !HavePrimitives())
        return 0;
    if (smType == kModel30)
        return GetKey30(keyLengthCode[0] - '0', keyIndex, divData1, divData2, keyOut);
    return GetKey56(keyLengthCode, keyIndex, divData1, divData2, keyOut);
}

// An 8-byte key takes two requests: the machine first answers a token and
// a check value, then hands the key for the token. A 16-byte key comes in
// one answer with its check value. The check value is the first 4 bytes of
// 8 zero bytes encrypted under the key (an 8-byte key padded with zeros).
int SMWork::GetKey30(int keyCount, const char* keyIndex, const char* divData1,
                     const char* divData2, char* keyOut)
{
    std::uint8_t index[2];
    CHexToBin(index, keyIndex, 4);
    const std::uint8_t factorCount = divData2 != nullptr ? 0x02 : 0x01;
    std::uint8_t request[kMessageSize] = {};
    std::uint8_t response[kMessageSize] = {};
    int responseLength = 0;
    std::uint8_t key[16] = {};
    std::uint8_t checkValue[4];

    if (keyCount == 1) {
        Header30(request, 0xB0, 0xA0, index);
        request[12] = index[0];
        request[13] = index[1];
        request[14] = factorCount;
        CHexToBin(request + 15, divData1, 16);
        if (divData2 != nullptr)
            CHexToBin(request + 23, divData2, 16);
        if (!Ask(request, divData2 != nullptr ? 31 : 23, response, responseLength, kKeyAnswer30))
            return 0;
        std::memcpy(checkValue, response + 25, 4);

        std::uint8_t second[kMessageSize] = {};
        Header30(second, 0xB0, 0x13, index);
        second[12] = 0x00;
        second[13] = 0x00;
        second[14] = 0x08;
        std::memcpy(second + 15, response + 9, 8);
        std::memset(response, 0, sizeof response);
        if (!Ask(second, 23, response, responseLength, kKeyBytesAnswer30))
            return 0;
        std::memcpy(key, response + 11, 8);
    } else {
        Header30(request, 0xB0, 0x61, index);
        request[12] = factorCount;
        CHexToBin(request + 13, divData1, 16);
        if (divData2 != nullptr)
            CHexToBin(request + 21, divData2, 16);
        if (!Ask(request, divData2 != nullptr ? 29 : 21, response, responseLength, kKeyAnswer30))
            return 0;
        std::memcpy(key, response + 9, 16);
        std::memcpy(checkValue, response + 25, 4);
    }

    const std::uint8_t zeros[8] = {};
    std::uint8_t computed[16] = {};
    TripleDES(WDCRWV_ENCRYPT, key, 8, zeros, computed);
    const bool matches = std::memcmp(computed, checkValue, 4) == 0;
    std::memset(computed, 0, sizeof computed);
    if (!matches) {
        std::memset(key, 0, sizeof key);
        platform::OperatorUi::Show(kMacFailed);
        return 0;
    }
    BinToCHex(keyOut, key, 8 * keyCount);
    std::memset(key, 0, sizeof key);
    return 1;
}

// The request names the IK, the factor count, the key length and the key
// location; the answer carries the key encrypted under the working key
// (the IK decrypted under the link key) and a MAC under the same key.
int SMWork::GetKey56(const char* keyLengthCode, const char* keyIndex, const char* divData1,
                     const char* divData2, char* keyOut)
{
    const std::string location = KeyLocation(keyIndex);
    if ((ikValue[0] == '\0' || ikIndex[0] == '\0') && !LoadIkFromSettings())
        return 0;

    std::uint8_t ik[16];
    CHexToBin(ik, ikValue, kIkDigits);
    TripleDES(WDCRWV_DECRYPT, reinterpret_cast<const std::uint8_t*>(linkKey), 16, ik, workKey);
    std::memset(ik, 0, sizeof ik);

    std::string request = "F6";
    request += ikIndex[0];
    request += divData2 != nullptr ? '2' : '1';
    request += keyLengthCode[0];
    request += location;
    request += divData1;
    if (divData2 != nullptr)
        request += divData2;
    request += "0000080000000000000000";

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
    if (std::memcmp(computed, mac, 4) != 0) {
        platform::OperatorUi::Show(kMacFailed);
        return 0;
    }
    return 1;
}

// IKINDEX, IKLENGTH and IKVALUE of section SM; taken only when all three are
// usable, so that a half-read IK never reaches a request.
int SMWork::LoadIkFromSettings()
{
    const platform::PrivateProfile profile(platform::PrivateProfile::SettingsPath());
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
    ikIndex[0] = index[0];
    ikIndex[1] = '\0';
    std::memset(ikValue, 0, sizeof ikValue);
    std::memcpy(ikValue, value.data(), value.size());
    return 1;
}

// ---- Process keys --------------------------------------------------------

int SMWork::GetProcessKey(const char* keyIndex, const char* divData, const char* procData,
                          char* keyOut)
{
    if (RefuseModel())
        return 0;
    if (!Require(keyIndex != nullptr && (smType == kModel56 || HexText::IsExactly(keyIndex, 4)),
                 "密钥索引错误，应为4位十六进制数！") ||
        !Require(HexText::IsExactly(divData, 16), "分散因子错误，应为16位十六进制数！") ||
        !Require(HexText::IsExactly(procData, 16), "过程数据错误，应为16位十六进制数！") ||
        !Require(keyOut != nullptr, "输出缓冲区为空！"))
        return 0;
    if (smType == kModel30)
        return HavePrimitives() && GetProcessKey30(keyIndex, divData, procData, keyOut);
    return GetProcessKey56(keyIndex, divData, procData, keyOut);
}

int SMWork::GetProcessKey30(const char* keyIndex, const char* divData, const char* procData,
                            char* keyOut)
{
    std::uint8_t index[2];
    CHexToBin(index, keyIndex, 4);
    std::uint8_t request[kMessageSize] = {};
    Header30(request, 0xB0, 0x91, index);
    request[12] = 0x01;
    CHexToBin(request + 13, divData, 16);
    request[21] = 0x00;
    request[22] = 0x08;
    CHexToBin(request + 23, procData, 16);

    std::uint8_t response[kMessageSize] = {};
    int responseLength = 0;
    if (!Ask(request, 31, response, responseLength, kKeyBytesAnswer30))
        return 0;
    BinToCHex(keyOut, response + 11, 8);
    return 1;
}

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

// ---- A new IK --------------------------------------------------------------

int SMWork::SetKeyToSM(const char* newIKIndex, const char* aCardCode)
{
    if (linkMode == kViaFrontEnd) {
        platform::OperatorUi::Show("连接前置机不允许设置IK！");
        return 0;
    }
    if (smType == kModel30) {
        platform::OperatorUi::Show("三零所机型无需设置IK！");
        return 0;
    }
    if (RefuseModel())
        return 0;
    const bool indexValid = newIKIndex != nullptr &&
                            std::isalnum(static_cast<unsigned char>(newIKIndex[0])) != 0;
    if (!Require(indexValid, "IK索引错误，应为一个字母或数字！") ||
        !Require(aCardCode != nullptr && std::strlen(aCardCode) == 8, "A卡密码错误，应为8个字符！") ||
        !HavePrimitives())
        return 0;
    if (!platform::OperatorUi::Ask("请确认加密机是否插入A卡？"))
        return 0;

    const char index = newIKIndex[0];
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

    // The answer to F4 carries the new IK, encrypted under the link key, with
    // a MAC under the link key.
    std::string ikHex;
    std::uint8_t payload[kMessageSize] = {};
    int payloadLength = 0;
    if (!ReadKeyAnswer56(response, responseLength, reinterpret_cast<const std::uint8_t*>(linkKey),
                         ikHex, payload, payloadLength))
        return 0;
    if (ikHex.size() < static_cast<std::size_t>(kIkDigits) || ikHex.size() > 255)
        return RefuseResponse();

    // The index and the value in memory stay a pair: the next request uses
    // the new IK under its own index.
    ikIndex[0] = index;
    ikIndex[1] = '\0';
    std::memset(ikValue, 0, sizeof ikValue);
    std::memcpy(ikValue, ikHex.data(), ikHex.size());
    // The three keys land in one replacement of the file, so that a new
    // index never pairs with an old value. An IK that could not be stored
    // is a failure: the next process would not have it.
    const platform::PrivateProfile profile(platform::PrivateProfile::SettingsPath());
    const bool stored = profile.WriteStrings("SM", {{"IKINDEX", std::string(1, index)},
                                                    {"IKLENGTH", std::to_string(ikHex.size())},
                                                    {"IKVALUE", ikHex}});
    if (!stored) {
        platform::OperatorUi::Show("写INI文件失败！");
        return 0;
    }

    std::memset(response, 0, sizeof response);
    if (!Ask(std::string("FE"), response, responseLength, kStatusAnswer56))
        return 0;
    return 1;
}
