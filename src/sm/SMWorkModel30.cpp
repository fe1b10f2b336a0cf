// Key requests in the layout of a "三零所" machine: binary requests with a
// 12-byte header, answers read by byte offset.
#include <cstring>

#include "SMWork.h"

namespace {

// How far the steps read into a good answer.
constexpr int kKeyAnswer30 = 29;       // key or token in bytes 9..24, check value in 25..28
constexpr int kKeyBytesAnswer30 = 19;  // 8 key bytes in 11..18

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

// An 8-byte key takes two requests (a token first, then the key for it); a
// 16-byte key comes in one answer. Either way the answer carries the key's
// check value, which the key must match before it is handed out.
int SMWork::GetKey30(int keyCount, const char* keyIndex, const char* divData1,
                     const char* divData2, char* keyOut)
{
    std::uint8_t index[2];
    CHexToBin(index, keyIndex, 4);
    std::uint8_t key[16] = {};
    std::uint8_t checkValue[4];
    const int received = keyCount == 1 ? AskKey8From30(index, divData1, divData2, key, checkValue)
                                       : AskKey16From30(index, divData1, divData2, key, checkValue);
    if (!received)
        return 0;
    if (!CheckValueMatches30(key, checkValue)) {
        std::memset(key, 0, sizeof key);
        return RefuseMac();
    }
    BinToCHex(keyOut, key, 8 * keyCount);
    std::memset(key, 0, sizeof key);
    return 1;
}

// The factor count and the one or two factors from byte `at` of a request;
// returns the request's length.
int SMWork::PutFactors30(std::uint8_t* request, int at, const char* divData1,
                         const char* divData2)
{
    request[at] = divData2 != nullptr ? 0x02 : 0x01;
    CHexToBin(request + at + 1, divData1, 16);
    if (divData2 == nullptr)
        return at + 9;
    CHexToBin(request + at + 9, divData2, 16);
    return at + 17;
}

// B0 A0 answers a token and the key's check value; B0 13 hands over the
// key for the token.
int SMWork::AskKey8From30(const std::uint8_t* index, const char* divData1, const char* divData2,
                          std::uint8_t* key, std::uint8_t* checkValue)
{
    std::uint8_t request[kMessageSize] = {};
    Header30(request, 0xB0, 0xA0, index);
    request[12] = index[0];
    request[13] = index[1];
    const int length = PutFactors30(request, 14, divData1, divData2);
    std::uint8_t response[kMessageSize] = {};
    int responseLength = 0;
    if (!Ask(request, length, response, responseLength, kKeyAnswer30))
        return 0;
    std::memcpy(checkValue, response + 25, 4);

    std::uint8_t second[kMessageSize] = {};
    Header30(second, 0xB0, 0x13, index);
    second[14] = 0x08;
    std::memcpy(second + 15, response + 9, 8);
    std::memset(response, 0, sizeof response);
    if (!Ask(second, 23, response, responseLength, kKeyBytesAnswer30))
        return 0;
    std::memcpy(key, response + 11, 8);
    return 1;
}

// B0 61 answers the 16-byte key and its check value.
int SMWork::AskKey16From30(const std::uint8_t* index, const char* divData1,
                           const char* divData2, std::uint8_t* key, std::uint8_t* checkValue)
{
    std::uint8_t request[kMessageSize] = {};
    Header30(request, 0xB0, 0x61, index);
    const int length = PutFactors30(request, 12, divData1, divData2);
    std::uint8_t response[kMessageSize] = {};
    int responseLength = 0;
    if (!Ask(request, length, response, responseLength, kKeyAnswer30))
        return 0;
    std::memcpy(key, response + 9, 16);
    std::memcpy(checkValue, response + 25, 4);
    return 1;
}

// The check value is the first 4 bytes of 8 zero bytes encrypted under the
// key (an 8-byte key padded with zeros).
bool SMWork::CheckValueMatches30(const std::uint8_t* key, const std::uint8_t* checkValue) const
{
    const std::uint8_t zeros[8] = {};
    std::uint8_t computed[16] = {};
    TripleDES(WDCRWV_ENCRYPT, key, 8, zeros, computed);
    const bool matches = std::memcmp(computed, checkValue, 4) == 0;
    std::memset(computed, 0, sizeof computed);
    return matches;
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
