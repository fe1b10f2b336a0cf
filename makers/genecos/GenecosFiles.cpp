// Generic builders of the file commands: SELECT, READ / UPDATE BINARY, READ /
// UPDATE RECORD (ISO/IEC 7816-4), and the start-date read.
#include "genecos.h"

#include <cstdint>
#include <optional>

#include "ApduBuilder.h"
#include "CommandBatch.h"
#include "TextArgument.h"
#include "readerkit/Export.h"

using cosbuild::ApduBuilder;
using cosbuild::CommandBatch;
using cosbuild::TextArgument;

namespace {

constexpr int kRefused = CommandBatch::kRefused;
// Data of one UPDATE: the APDU (header, Lc, data) must fit 255 bytes.
constexpr std::size_t kMaxUpdateDigits = 2 * (cosbuild::ApduBuilder::kMaxLength - 5);

struct Parameters {
    std::uint8_t p1;
    std::uint8_t p2;
};

bool IsShortFileId(std::uint32_t sfi)
{
    return sfi >= 1 && sfi <= 30;
}

// Position of a transparent file, 4 hex digits taken as P1 P2: an offset
// 0000-7FFF in the current file, or 8s oo with s a short file identifier
// (1-30) and oo the offset in that file.
std::optional<Parameters> BinaryPosition(const char* position)
{
    const auto value = TextArgument::HexValue(position, 4);
    if (!value)
        return std::nullopt;
    const auto p1 = static_cast<std::uint8_t>(*value >> 8);
    const auto p2 = static_cast<std::uint8_t>(*value & 0xFF);
    if ((p1 & 0x80) != 0 && ((p1 & 0xE0) != 0x80 || !IsShortFileId(p1 & 0x1Fu)))
        return std::nullopt;
    return Parameters{p1, p2};
}

// Position of a record file: 2 hex digits, the record number (01-FE) in the
// current file; or 4 hex digits, the record number then a short file
// identifier (00 for the current file, 01-1E). P2 = identifier << 3 | 04.
std::optional<Parameters> RecordPosition(const char* position)
{
    std::uint32_t record = 0;
    std::uint32_t sfi = 0;
    if (const auto shortForm = TextArgument::HexValue(position, 2)) {
        record = *shortForm;
    } else if (const auto longForm = TextArgument::HexValue(position, 4)) {
        record = *longForm >> 8;
        sfi = *longForm & 0xFF;
        if (sfi != 0 && !IsShortFileId(sfi))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (record < 0x01 || record > 0xFE)
        return std::nullopt;
    return Parameters{static_cast<std::uint8_t>(record), static_cast<std::uint8_t>(sfi << 3 | 0x04)};
}

// Le of a read, 2 hex digits; `allowZero` admits 00 (a whole record).
std::optional<std::uint8_t> ReadLength(const char* length, bool allowZero)
{
    const auto value = TextArgument::HexValue(length, 2);
    if (!value || (*value == 0 && !allowZero))
        return std::nullopt;
    return static_cast<std::uint8_t>(*value);
}

bool IsUpdateData(const char* data)
{
    return TextArgument::IsHexBetween(data, 2, kMaxUpdateDigits);
}

int Read(std::uint8_t ins, std::optional<Parameters> at, std::optional<std::uint8_t> le,
         char* cmdOut)
{
    if (!at || !le)
        return kRefused;
    return CommandBatch().Add(ApduBuilder(0x00, ins, at->p1, at->p2).Le(*le)).WriteTo(cmdOut);
}

int Update(std::uint8_t ins, std::optional<Parameters> at, const char* data, char* cmdOut)
{
    if (!at || !IsUpdateData(data))
        return kRefused;
    return CommandBatch().Add(ApduBuilder(0x00, ins, at->p1, at->p2).Data(data)).WriteTo(cmdOut);
}

}  // namespace

SICARD_MAKER_EXPORT int Select_File(const char* fileId, const char* dfName, char* cmdOut)
{
    if (fileId != nullptr && dfName == nullptr) {
        if (!TextArgument::IsHex(fileId, 4))
            return kRefused;
        return CommandBatch().Add(ApduBuilder(0x00, 0xA4, 0x00, 0x00).Data(fileId)).WriteTo(cmdOut);
    }
    if (fileId == nullptr && dfName != nullptr) {
        if (!TextArgument::IsHexBetween(dfName, 2, 32))
            return kRefused;
        return CommandBatch().Add(ApduBuilder(0x00, 0xA4, 0x04, 0x00).Data(dfName)).WriteTo(cmdOut);
    }
    return kRefused;
}

SICARD_MAKER_EXPORT int Read_Bina(const char* position, const char* length, char* cmdOut)
{
    return Read(0xB0, BinaryPosition(position), ReadLength(length, false), cmdOut);
}

SICARD_MAKER_EXPORT int Update_Bina(const char* position, const char* data, char* cmdOut)
{
    return Update(0xD6, BinaryPosition(position), data, cmdOut);
}

SICARD_MAKER_EXPORT int Read_Rec(const char* position, const char* length, char* cmdOut)
{
    return Read(0xB2, RecordPosition(position), ReadLength(length, true), cmdOut);
}

SICARD_MAKER_EXPORT int Update_Rec(const char* position, const char* data, char* cmdOut)
{
    return Update(0xDC, RecordPosition(position), data, cmdOut);
}

// The application's start date: 4 bytes (YYYYMMDD in BCD) at offset 20 of the
// issuer's basic-data file, short file identifier 15 (file 0015).
SICARD_MAKER_EXPORT int Get_StartDay(char* cmdOut)
{
    return CommandBatch().Add(ApduBuilder(0x00, 0xB0, 0x95, 0x14).Le(0x04)).WriteTo(cmdOut);
}
