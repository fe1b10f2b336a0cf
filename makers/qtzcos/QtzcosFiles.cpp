// Watchdata issuing commands that shape the file system: erase, create a
// directory, an elementary file, the reset-information file and the purse.
// Every creation is 80 E0 with the file identifier as P1 P2 and the file's
// type byte first in the data.
#include "qtzcos.h"

#include <cstdint>
#include <cstring>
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

// Type bytes of the creation command.
constexpr std::uint8_t kBinary = 0x28;
constexpr std::uint8_t kLinear = 0x2A;
constexpr std::uint8_t kVariable = 0x2C;
constexpr std::uint8_t kResetInfo = 0x2D;
constexpr std::uint8_t kCyclic = 0x2E;
constexpr std::uint8_t kPurse = 0x2F;
constexpr std::uint8_t kDirectory = 0x38;
constexpr std::uint8_t kKeys = 0x3F;

// Access conditions XY: allowed while Y <= security state <= X.
constexpr std::uint8_t kFree = 0xF0;
constexpr std::uint8_t kNever = 0xEF;
constexpr std::uint8_t kAfterAuthentication = 0xF2;

// A key file holds a 5-byte header and 23 bytes per key (the 7 attribute
// bytes of WRITE KEY and up to 16 bytes of value).
constexpr std::uint32_t kKeyFileHeader = 5;
constexpr std::uint32_t kKeySlot = 23;

constexpr std::uint8_t kNoShortFileId = 0x00;
constexpr std::uint16_t kResetFileId = 0x2F01;
constexpr std::uint16_t kPurseFileId = 0xEF01;
constexpr std::size_t kResetInfoBytes = 13;

// A file identifier for a new file: 4 hex digits, not one of those ISO
// 7816-4 reserves (3F00 the MF, 3FFF the current directory, FFFF).
std::optional<std::uint16_t> NewFileId(const char* fileId)
{
    const auto value = TextArgument::HexValue(fileId, 4);
    if (!value || *value == 0x3F00 || *value == 0x3FFF || *value == 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

Apdu CreateFile(std::uint16_t fileId)
{
    return Apdu(0x80, 0xE0, static_cast<std::uint8_t>(fileId >> 8),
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

// The short file identifier: option4 1 to 30 is taken as it is; 0 gives
// the identifier's low byte for the identifiers 0001-001E (0015 gives 15)
// and none (00) for every other identifier.
std::optional<std::uint8_t> ShortFileId(int option4, std::uint16_t fileId)
{
    if (option4 < 0 || option4 > 30)
        return std::nullopt;
    if (option4 != 0)
        return static_cast<std::uint8_t>(option4);
    return fileId >= 0x0001 && fileId <= 0x001E ? static_cast<std::uint8_t>(fileId) : kNoShortFileId;
}

std::optional<std::uint8_t> TypeByte(const char* fileType)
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

// Whether the two size bytes make sense for the type: a binary file of 1 to
// 7FFF bytes (every byte reachable by a READ BINARY offset); record files
// of 01-FE records of 01-FF bytes (first byte the count, second the length);
// a variable-record file of 1 to FFFF bytes of space; a key file of whole
// 23-byte key slots after its header.
bool IsSize(std::uint8_t type, std::uint32_t size)
{
    switch (type) {
    case kBinary:
        return size >= 1 && size <= 0x7FFF;
    case kLinear:
    case kCyclic:
        return (size >> 8) >= 0x01 && (size >> 8) <= 0xFE && (size & 0xFF) != 0;
    case kVariable:
        return size >= 1;
    case kKeys:
        return size >= kKeyFileHeader + kKeySlot && (size - kKeyFileHeader) % kKeySlot == 0;
    default:
        return false;
    }
}

}  // namespace

SICARD_MAKER_EXPORT int Del_Card(char* cmdOut)
{
    return CommandBatch().Add(Apdu(0x80, 0x0E, 0x00, 0x00).Le(0x00)).WriteTo(cmdOut);
}

SICARD_MAKER_EXPORT int Create_DF(const char* fileId, const char* dfName, unsigned short size,
                                  char* cmdOut)
{
    const auto id = NewFileId(fileId);
    if (!id || !TextArgument::IsHexBetween(dfName, 2, 32) || size == 0)
        return kRefused;
    return CommandBatch()
        .Add(CreateFile(*id)
                 .Data(kDirectory)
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
    const auto type = TypeByte(fileType);
    const auto size = TextArgument::HexValue(fileSize, 4);
    const auto id = NewFileId(fileId);
    const auto first = Condition(option1);
    const auto second = Condition(option3);
    if (!type || !size || !id || !first || !second || !IsSize(*type, *size))
        return kRefused;
    const auto sfi = *type == kKeys ? kNoShortFileId : ShortFileId(option4, *id);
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
    if (!TextArgument::IsHex(resetInfo, 2 * kResetInfoBytes))
        return kRefused;
    return CommandBatch()
        .Add(CreateFile(kResetFileId)
                 .Data(kResetInfo)
                 .Data({0x00, static_cast<std::uint8_t>(kResetInfoBytes)})
                 .Data(kFree)
                 .Data(kNever)
                 .Data(kNoShortFileId)
                 .Data(resetInfo))
        .WriteTo(cmdOut);
}

// The purse: 11 bytes (balance 4, online counter 2, offline counter 2,
// overdraft limit 3) that only the purse commands change.
SICARD_MAKER_EXPORT int Create_ED(char* cmdOut)
{
    return CommandBatch()
        .Add(CreateFile(kPurseFileId)
                 .Data(kPurse)
                 .Data({0x00, 0x0B})
                 .Data(kFree)
                 .Data(kFree)
                 .Data(kNoShortFileId))
        .WriteTo(cmdOut);
}
