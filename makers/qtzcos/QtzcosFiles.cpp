// Watchdata issuing commands that shape the file system: erase, create a
// directory, an elementary file, the reset-information file and the purse.
// Every creation is 80 E0 with the file identifier as P1 P2 and the file's
// type byte first in the data.
// The family's bytes are its own on purpose (see cosbuild/CommandBatch.h).
#include "qtzcos.h"

#include <cstdint>
#include <optional>

#include "ApduBuilder.h"
#include "CommandBatch.h"
#include "IssuingFields.h"
#include "TextArgument.h"
#include "readerkit/Export.h"

using cosbuild::ApduBuilder;
using cosbuild::CommandBatch;
using cosbuild::IssuingFields;
using cosbuild::TextArgument;

namespace {

constexpr int kRefused = CommandBatch::kRefused;

using F = IssuingFields;

// Access conditions XY: allowed while Y <= security state <= X.
constexpr std::uint8_t kFree = 0xF0;
constexpr std::uint8_t kNever = 0xEF;
constexpr std::uint8_t kAfterAuthentication = 0xF2;

// A key file holds a 5-byte header and 23 bytes per key (the 7 attribute
// bytes of WRITE KEY and up to 16 bytes of value).
constexpr std::uint32_t kKeyFileHeader = 5;
constexpr std::uint32_t kKeySlot = 23;

ApduBuilder CreateFile(std::uint16_t fileId)
{
    return ApduBuilder(0x80, 0xE0, static_cast<std::uint8_t>(fileId >> 8),
                       static_cast<std::uint8_t>(fileId & 0xFF));
}

// An access condition from an int option: 0 stands for free access (F0),
// 1 to 255 is the condition byte itself.
std::optional<std::uint8_t> Condition(int option)
{
    if (option < 0 || option > 0xFF)
        return std::nullopt;
    return option == 0 ? kFree : static_cast<std::uint8_t>(option);
}

// Whether the two size bytes make sense for the type: a binary file of 1 to
// 7FFF bytes (every byte reachable by a READ BINARY offset); record files
// of 01-FE records of 01-FF bytes (first byte the count, second the length);
// a variable-record file of 1 to FFFF bytes of space; a key file of whole
// 23-byte key slots after its header.
bool IsSize(std::uint8_t type, std::uint32_t size)
{
    switch (type) {
    case F::kBinary:
        return size >= 1 && size <= 0x7FFF;
    case F::kLinear:
    case F::kCyclic:
        return F::IsRecordShape(static_cast<std::uint8_t>(size >> 8),
                                static_cast<std::uint8_t>(size & 0xFF));
    case F::kVariable:
        return size >= 1;
    case F::kKeys:
        return size >= kKeyFileHeader + kKeySlot && (size - kKeyFileHeader) % kKeySlot == 0;
    default:
        return false;
    }
}

}  // namespace

SICARD_MAKER_EXPORT int Del_Card(char* cmdOut)
{
    return CommandBatch().Add(ApduBuilder(0x80, 0x0E, 0x00, 0x00).Le(0x00)).WriteTo(cmdOut);
}

SICARD_MAKER_EXPORT int Create_DF(const char* fileId, const char* dfName, unsigned short size,
                                  char* cmdOut)
{
    const auto id = F::NewFileId(fileId);
    if (!id || !TextArgument::IsHexBetween(dfName, 2, 32) || size == 0)
        return kRefused;
    return CommandBatch()
        .Add(CreateFile(*id)
                 .Data(F::kDirectory)
                 .Data({static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)})
                 .Data(kFree)
                 .Data(kAfterAuthentication)
                 .Data(dfName))
        .WriteTo(cmdOut);
}

SICARD_MAKER_EXPORT int Create_EF(const char* fileType, const char* fileSize, const char* fileId,
                                  int option1, const char* /*option2*/, int option3, int option4,
                                  char* cmdOut)
{
    const auto type = F::ElementaryType(fileType);
    const auto size = TextArgument::HexValue(fileSize, 4);
    const auto id = F::NewFileId(fileId);
    const auto first = Condition(option1);
    const auto second = Condition(option3);
    if (!type || !size || !id || !first || !second || !IsSize(*type, *size))
        return kRefused;
    const auto sfi = *type == F::kKeys ? F::kNoShortFileId : F::ShortFileId(option4, *id);
    if (!sfi)
        return kRefused;
    return CommandBatch()
        .Add(CreateFile(*id)
                 .Data(*type)
                 .Data({static_cast<std::uint8_t>(*size >> 8), static_cast<std::uint8_t>(*size)})
                 .Data(*first)
                 .Data(*second)
                 .Data(*sfi))
        .WriteTo(cmdOut);
}

SICARD_MAKER_EXPORT int Create_Reset(const char* resetInfo, char* cmdOut)
{
    if (!TextArgument::IsHex(resetInfo, 2 * F::kResetInfoBytes))
        return kRefused;
    return CommandBatch()
        .Add(CreateFile(F::kResetFileId)
                 .Data(F::kResetInfo)
                 .Data({0x00, static_cast<std::uint8_t>(F::kResetInfoBytes)})
                 .Data(kFree)
                 .Data(kNever)
                 .Data(F::kNoShortFileId)
                 .Data(resetInfo))
        .WriteTo(cmdOut);
}

// The purse: 11 bytes (balance 4, online counter 2, offline counter 2,
// overdraft limit 3) that only the purse commands change.
SICARD_MAKER_EXPORT int Create_ED(char* cmdOut)
{
    return CommandBatch()
        .Add(CreateFile(F::kPurseFileId)
                 .Data(F::kPurse)
                 .Data({0x00, 0x0B})
                 .Data(kFree)
                 .Data(kFree)
                 .Data(F::kNoShortFileId))
        .WriteTo(cmdOut);
}
