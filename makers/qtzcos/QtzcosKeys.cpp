// Watchdata WRITE KEY: adds one key to the key file of the current directory.
#include "qtzcos.h"

#include <cstdint>
#include <optional>

#include "Apdu.h"
#include "CommandBatch.h"
#include "TextArgument.h"
#include "readerkit/Export.h"

using cosbuild::Apdu;
using cosbuild::CommandBatch;
using cosbuild::TextArgument;

namespace {

constexpr int kRefused = CommandBatch::kRefused;
constexpr std::uint8_t kAddKey = 0x01;

// Rights written with every key: usable at any security state; replaced
// (written again under its type and identifier) only after an external
// authentication in the directory.
constexpr std::uint8_t kUsage = 0xF0;
constexpr std::uint8_t kChange = 0xF2;

// Security states set by a successful use: a verified PIN 1, an external
// authentication 2 (so F1 admits either, F2 only the authentication).
constexpr std::uint8_t kPinState = 0x01;
constexpr std::uint8_t kAuthenticatedState = 0x02;
constexpr std::uint8_t kNoState = 0x00;

// Algorithm byte: 00 a double-length (triple-DES) key or a PIN, 01 a
// single-length DES key.
constexpr std::uint8_t kDoubleLength = 0x00;
constexpr std::uint8_t kSingleLength = 0x01;

struct KeyType {
    const char* code;
    std::uint8_t typeByte;
};

// The scheme's key types and their type bytes.
constexpr KeyType kKeyTypes[] = {
    {"EXK", 0x30},  // external authentication
    {"PIN", 0x31},  // the cardholder's PIN
    {"PUK", 0x32},  // PIN unblock
    {"STK", 0x33},  // application maintenance: MACs of card and application block
    {"IRK", 0x34},  // PIN reload
    {"DSK", 0x35},  // purse key not used by the library's commands
    {"DTK", 0x36},  // TAC
    {"DPK", 0x37},  // purchase
    {"DLK", 0x38},  // load
};
constexpr std::uint8_t kExternalAuthenticationType = 0x30;
constexpr std::uint8_t kPinType = 0x31;

std::optional<std::uint8_t> TypeByte(const char* keyType)
{
    for (const KeyType& type : kKeyTypes) {
        if (TextArgument::Is(keyType, type.code))
            return type.typeByte;
    }
    return std::nullopt;
}

// A PIN is 1 to 6 bytes; every other key a single- or double-length DES key.
bool IsKeyLength(std::uint8_t typeByte, int keyLen)
{
    if (typeByte == kPinType)
        return keyLen >= 1 && keyLen <= 6;
    return keyLen == 8 || keyLen == 16;
}

std::uint8_t NextState(std::uint8_t typeByte)
{
    if (typeByte == kPinType)
        return kPinState;
    return typeByte == kExternalAuthenticationType ? kAuthenticatedState : kNoState;
}

}  // namespace

// keyParam1 is the key's version (0-255); keyParam2 its error-counter limit
// (0-15, 0 when the card counts no failures), written in both nibbles of the
// counter byte (limit and tries left). keyMode, the level of the key in the
// issuer's key table, is not part of the command: the key goes into the key
// file of the current directory whatever its level.
SICARD_MAKER_EXPORT int Write_KEY(int keyLen, const char* keyType, const char* keyId,
                                  int keyParam1, int keyParam2, const char* keyValue,
                                  int /*keyMode*/, char* cmdOut)
{
    const auto type = TypeByte(keyType);
    const auto id = TextArgument::HexValue(keyId, 2);
    if (!type || !id || !IsKeyLength(*type, keyLen) || keyParam1 < 0 || keyParam1 > 0xFF ||
        keyParam2 < 0 || keyParam2 > 0x0F ||
        !TextArgument::IsHex(keyValue, 2 * static_cast<std::size_t>(keyLen)))
        return kRefused;
    const auto version = static_cast<std::uint8_t>(keyParam1);
    const std::uint8_t algorithm = keyLen == 8 ? kSingleLength : kDoubleLength;
    const auto counter = static_cast<std::uint8_t>(keyParam2 << 4 | keyParam2);
    return CommandBatch()
        .Add(Apdu(0x80, 0xD4, kAddKey, static_cast<std::uint8_t>(*id))
                 .Data({*type, kUsage, kChange, NextState(*type), version, algorithm, counter})
                 .Data(keyValue))
        .WriteTo(cmdOut);
}
