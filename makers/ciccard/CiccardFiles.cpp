// Mingwah commands that create elementary files and write keys: files of
// every type, the reset-information file, the purse, and WRITE KEY.
// The family's bytes are its own on purpose (see cosbuild/CommandBatch.h).
#include <cstdint>
#include <optional>
#include <type_traits>

#include "CommandBatch.h"
#include "IssuingFields.h"
#include "MingwahRules.h"
#include "TextArgument.h"
#include "ciccard.h"
#include "readerkit/Export.h"

using cosbuild::CommandBatch;
using cosbuild::IssuingFields;
using cosbuild::TextArgument;
using namespace mingwah;

namespace {

constexpr int kRefused = CommandBatch::kRefused;

// A variable-record file keeps an 11-byte header in its space.
constexpr std::uint32_t kVariableHeader = 11;
// A key file's size: the number of keys, then 19 (25 bytes a key).
constexpr std::uint8_t kKeySlot = 0x19;

bool IsSize(std::uint8_t type, std::uint32_t size)
{
    const auto high = static_cast<std::uint8_t>(size >> 8);
    const auto low = static_cast<std::uint8_t>(size & 0xFF);
    switch (type) {
    case IssuingFields::kBinary:
        return size >= 1 && size <= 0x7FFF;
    case IssuingFields::kLinear:
    case IssuingFields::kCyclic:
        return IssuingFields::IsRecordShape(high, low);
    case IssuingFields::kVariable:
        return size > kVariableHeader;
    case IssuingFields::kKeys:
        return high >= 0x01 && high <= 0xFE && low == kKeySlot;
    default:
        return false;
    }
}

}  // namespace

// option1 is not used by this family; option4 is the short file identifier.
SICARD_MAKER_EXPORT int Create_EF(const char* fileType, const char* fileSize, const char* fileId,
                                  int /*option1*/, const char* access1, const char* access2,
                                  int option4, char* cmdOut)
{
    const auto type = IssuingFields::ElementaryType(fileType);
    const auto size = TextArgument::HexValue(fileSize, 4);
    const auto id = IssuingFields::NewFileId(fileId);
    const auto first = TextArgument::HexValue(access1, 2);
    const auto second = TextArgument::HexValue(access2, 2);
    if (!type || !size || !id || !first || !second || !IsSize(*type, *size))
        return kRefused;
    const auto sfi = *type == IssuingFields::kKeys ? IssuingFields::kNoShortFileId
                                                    : IssuingFields::ShortFileId(option4, *id);
    if (!sfi)
        return kRefused;
    return CommandBatch()
        .Add(CreateCommand(kElementaryFile, kCreate, *id)
                 .Data(*type)
                 .Data({static_cast<std::uint8_t>(*size >> 8), static_cast<std::uint8_t>(*size)})
                 .Data(static_cast<std::uint8_t>(*first))
                 .Data(static_cast<std::uint8_t>(*second))
                 .Data(*sfi))
        .WriteTo(cmdOut);
}

// Every key may be used at any state and is replaced only after an
// external authentication. keyMode is not part of the command.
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
        .Add(CreateCommand(kElementaryFile, kCreate, IssuingFields::kResetFileId)
                 .Data(IssuingFields::kResetInfo)
                 .Data({0x00, static_cast<std::uint8_t>(IssuingFields::kResetInfoBytes)})
                 .Data(kFree)
                 .Data(kNever)
                 .Data(IssuingFields::kNoShortFileId)
                 .Data(resetInfo))
        .WriteTo(cmdOut);
}

// The purse: 11 bytes (balance 4, online counter 2, offline counter 2,
// overdraft limit 3) that only the purse commands change.
SICARD_MAKER_EXPORT int Create_ED(char* cmdOut)
{
    return CommandBatch()
        .Add(CreateCommand(kElementaryFile, kCreate, IssuingFields::kPurseFileId)
                 .Data(IssuingFields::kPurse)
                 .Data({0x00, 0x0B})
                 .Data(kFree)
                 .Data(kFree)
                 .Data(IssuingFields::kNoShortFileId))
        .WriteTo(cmdOut);
}

static_assert(std::is_same_v<decltype(&Create_EF), CIC_Create_EFFn>);
static_assert(std::is_same_v<decltype(&Write_KEY), CIC_Write_KEYFn>);
static_assert(std::is_same_v<decltype(&Create_Reset), CIC_Create_ResetFn>);
static_assert(std::is_same_v<decltype(&Create_ED), CIC_Create_EDFn>);
