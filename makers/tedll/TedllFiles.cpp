// TECSUN issuing commands: erase, create a directory (the MF included), an
// elementary file with its access mode, the reset-information file and the
// purse, and WRITE KEY. Every creation is 80 E0 with the file identifier as
// P1 P2 and the file's type byte first in the data.
// The family's bytes are its own on purpose (see cosbuild/CommandBatch.h).
#include <cstdint>
#include <optional>
#include <type_traits>

#include "ApduBuilder.h"
#include "CommandBatch.h"
#include "IssuingFields.h"
#include "TextArgument.h"
#include "readerkit/Export.h"
#include "tedll.h"

using cosbuild::ApduBuilder;
using cosbuild::CommandBatch;
using cosbuild::IssuingFields;
using cosbuild::TextArgument;

namespace {

constexpr int kRefused = CommandBatch::kRefused;

// Access conditions XY: allowed while Y <= security state <= X.
constexpr std::uint8_t kFree = 0xF0;
constexpr std::uint8_t kNever = 0xEF;
constexpr std::uint8_t kAfterAuthentication = 0xF2;

// Access modes: which of a file's two conditions apply (0 none, 1 update
// only, 2 both, 3 read only with updates never, 4 update only with reads
// never).
constexpr int kLastAccessMode = 4;
constexpr std::uint8_t kReadOnlyMode = 3;
constexpr std::uint8_t kFreeMode = 0;

// A key file holds 26 bytes a key and no header.
constexpr std::uint32_t kKeySlot = 26;
constexpr std::uint32_t kMostKeys = 0xFE;

ApduBuilder CreateFile(std::uint16_t fileId)
{
    return ApduBuilder(0x80, 0xE0, static_cast<std::uint8_t>(fileId >> 8),
                       static_cast<std::uint8_t>(fileId & 0xFF));
}

// Record files give the record length first, then the number of records.
bool IsSize(std::uint8_t type, std::uint32_t size)
{
    switch (type) {
    case IssuingFields::kBinary:
        return size >= 1 && size <= 0x7FFF;
    case IssuingFields::kLinear:
    case IssuingFields::kCyclic:
        return IssuingFields::IsRecordShape(static_cast<std::uint8_t>(size & 0xFF),
                                            static_cast<std::uint8_t>(size >> 8));
    case IssuingFields::kVariable:
        return size >= 2;
    case IssuingFields::kKeys:
        return size >= kKeySlot && size % kKeySlot == 0 && size / kKeySlot <= kMostKeys;
    default:
        return false;
    }
}

}  // namespace

SICARD_MAKER_EXPORT int Del_Card(char* cmdOut)
{
    return CommandBatch().Add(ApduBuilder(0x80, 0x0E, 0x00, 0x00).Le(0x00)).WriteTo(cmdOut);
}

// The identifier 3F00 creates the MF; 3FFF and FFFF are refused.
SICARD_MAKER_EXPORT int Create_DF(const char* fileId, const char* dfName, unsigned short size,
                                  char* cmdOut)
{
    const auto id = TextArgument::HexValue(fileId, 4);
    if (!id || *id == 0x3FFF || *id == 0xFFFF || !TextArgument::IsHexBetween(dfName, 2, 32) ||
        size == 0)
        return kRefused;
    return CommandBatch()
        .Add(CreateFile(static_cast<std::uint16_t>(*id))
                 .Data(IssuingFields::kDirectory)
                 .Data({static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)})
                 .Data(kFree)
                 .Data(kAfterAuthentication)
                 .Data(dfName))
        .WriteTo(cmdOut);
}

SICARD_MAKER_EXPORT int Create_EF(const char* fileType, const char* fileSize, const char* fileId,
                                  int accessMode, const char* access1, const char* access2,
                                  int option4, char* cmdOut)
{
    const auto type = IssuingFields::ElementaryType(fileType);
    const auto size = TextArgument::HexValue(fileSize, 4);
    const auto id = IssuingFields::NewFileId(fileId);
    const auto first = TextArgument::HexValue(access1, 2);
    const auto second = TextArgument::HexValue(access2, 2);
    if (!type || !size || !id || !first || !second || accessMode < 0 ||
        accessMode > kLastAccessMode || !IsSize(*type, *size))
        return kRefused;
    const auto sfi = *type == IssuingFields::kKeys ? IssuingFields::kNoShortFileId
                                                    : IssuingFields::ShortFileId(option4, *id);
    if (!sfi)
        return kRefused;
    return CommandBatch()
        .Add(CreateFile(*id)
                 .Data(*type)
                 .Data({static_cast<std::uint8_t>(*size >> 8), static_cast<std::uint8_t>(*size)})
                 .Data(static_cast<std::uint8_t>(accessMode))
                 .Data(static_cast<std::uint8_t>(*first))
                 .Data(static_cast<std::uint8_t>(*second))
                 .Data(*sfi))
        .WriteTo(cmdOut);
}

// The Watchdata WRITE KEY with the same rights; keyMode is not part of it.
SICARD_MAKER_EXPORT int Write_KEY(int keyLen, const char* keyType, const char* keyId,
                                  int keyParam1, int keyParam2, const char* keyValue,
                                  int /*keyMode*/, char* cmdOut)
{
    const auto apdu = IssuingFields::WriteKey(keyLen, keyType, keyId, keyParam1, keyParam2,
                                              keyValue, kFree, kAfterAuthentication);
    if (!apdu)
        return kRefused;
    return CommandBatch().Add(*apdu).WriteTo(cmdOut);
}

SICARD_MAKER_EXPORT int Create_Reset(const char* resetInfo, char* cmdOut)
{
    if (!TextArgument::IsHex(resetInfo, 2 * IssuingFields::kResetInfoBytes))
        return kRefused;
    return CommandBatch()
        .Add(CreateFile(IssuingFields::kResetFileId)
                 .Data(IssuingFields::kResetInfo)
                 .Data({0x00, static_cast<std::uint8_t>(IssuingFields::kResetInfoBytes)})
                 .Data(kReadOnlyMode)
                 .Data(kFree)
                 .Data(kNever)
                 .Data(IssuingFields::kNoShortFileId)
                 .Data(resetInfo))
        .WriteTo(cmdOut);
}

// The purse: 11 bytes that only the purse commands change.
SICARD_MAKER_EXPORT int Create_ED(char* cmdOut)
{
    return CommandBatch()
        .Add(CreateFile(IssuingFields::kPurseFileId)
                 .Data(IssuingFields::kPurse)
                 .Data({0x00, 0x0B})
                 .Data(kFreeMode)
                 .Data(kFree)
                 .Data(kFree)
                 .Data(IssuingFields::kNoShortFileId))
        .WriteTo(cmdOut);
}

static_assert(std::is_same_v<decltype(&Del_Card), TE_Del_CardFn>);
static_assert(std::is_same_v<decltype(&Create_DF), TE_Create_DFFn>);
static_assert(std::is_same_v<decltype(&Create_EF), TE_Create_EFFn>);
static_assert(std::is_same_v<decltype(&Write_KEY), TE_Write_KEYFn>);
static_assert(std::is_same_v<decltype(&Create_Reset), TE_Create_ResetFn>);
static_assert(std::is_same_v<decltype(&Create_ED), TE_Create_EDFn>);
