#include "IssuingFields.h"

#include "TextArgument.h"

namespace cosbuild {

namespace {

struct KeyTypeCode {
    const char* code;
    std::uint8_t typeByte;
};

// The scheme's key types and their type bytes.
constexpr KeyTypeCode kKeyTypes[] = {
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

// Algorithm byte: 00 a double-length (triple-DES) key or a PIN, 01 a
// single-length DES key.
constexpr std::uint8_t kDoubleLength = 0x00;
constexpr std::uint8_t kSingleLength = 0x01;
constexpr std::uint8_t kAddKey = 0x01;

}  // namespace

bool IssuingFields::IsNewFileId(std::uint16_t fileId)
{
    return fileId != 0x3F00 && fileId != 0x3FFF && fileId != 0xFFFF;
}

std::optional<std::uint16_t> IssuingFields::NewFileId(const char* fileId)
{
    const auto value = TextArgument::HexValue(fileId, 4);
    if (!value || !IsNewFileId(static_cast<std::uint16_t>(*value)))
        return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

std::optional<std::uint8_t> IssuingFields::ShortFileId(int option, std::uint16_t fileId)
{
    if (option < 0 || option > 30)
        return std::nullopt;
    if (option != 0)
        return static_cast<std::uint8_t>(option);
    if (fileId >= 0x0001 && fileId <= 0x001E)
        return static_cast<std::uint8_t>(fileId);
    return kNoShortFileId;
}

std::optional<std::uint8_t> IssuingFields::ElementaryType(const char* fileType)
{
    if (TextArgument::Is(fileType, "BIN"))
        return kBinary;
    if (TextArgument::Is(fileType, "LIN"))
        return kLinear;
    if (TextArgument::Is(fileType, "CYC"))
        return kCyclic;
    if (TextArgument::Is(fileType, "VAR"))
        return kVariable;
    if (TextArgument::Is(fileType, "KEY"))
        return kKeys;
    return std::nullopt;
}

bool IssuingFields::IsRecordShape(std::uint8_t records, std::uint8_t length)
{
    return records >= 0x01 && records <= 0xFE && length != 0;
}

std::optional<std::uint8_t> IssuingFields::KeyType(const char* keyType)
{
    for (const KeyTypeCode& type : kKeyTypes) {
        if (TextArgument::Is(keyType, type.code))
            return type.typeByte;
    }
    return std::nullopt;
}

bool IssuingFields::IsKeyLength(std::uint8_t keyType, int keyLen)
{
    if (keyType == kPinType)
        return keyLen >= 1 && keyLen <= 6;
    return keyLen == 8 || keyLen == 16;
}

std::uint8_t IssuingFields::NextState(std::uint8_t keyType)
{
    if (keyType == kPinType)
        return 0x01;
    return keyType == kExternalAuthenticationType ? 0x02 : 0x00;
}

// Checks: one of the nine key types, keyId a byte, a key length that fits
// the type, keyValue exactly 2 x keyLen hex digits, the version 0-255 and
// the error-counter limit 0-15.
std::optional<ApduBuilder> IssuingFields::WriteKey(int keyLen, const char* keyType,
                                                   const char* keyId, int keyParam1, int keyParam2,
                                                   const char* keyValue, std::uint8_t usage,
                                                   std::uint8_t change)
{
    const auto type = KeyType(keyType);
    const auto id = TextArgument::HexValue(keyId, 2);
    if (!type || !id || !IsKeyLength(*type, keyLen) || keyParam1 < 0 || keyParam1 > 0xFF ||
        keyParam2 < 0 || keyParam2 > 0x0F ||
        !TextArgument::IsHex(keyValue, 2 * static_cast<std::size_t>(keyLen)))
        return std::nullopt;
    const std::uint8_t algorithm = keyLen == 8 ? kSingleLength : kDoubleLength;
    const auto counter = static_cast<std::uint8_t>(keyParam2 << 4 | keyParam2);
    ApduBuilder apdu(0x80, 0xD4, kAddKey, static_cast<std::uint8_t>(*id));
    apdu.Data({*type, usage, change, NextState(*type), static_cast<std::uint8_t>(keyParam1),
               algorithm, counter})
        .Data(keyValue);
    return apdu;
}

}  // namespace cosbuild
