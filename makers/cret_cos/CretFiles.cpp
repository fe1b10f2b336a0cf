// CRET commands that shape the file system: erase, create a directory, an
// elementary file, the key file of a COS 1.1 directory, the PIN file, the
// reset-information file and the purse. Every creation is 80 E0 with the
// file identifier as P1 P2.
// The family's bytes are its own on purpose (see cosbuild/CommandBatch.h).
#include <cstdint>
#include <type_traits>
#include <vector>

#include "ByteBatch.h"
#include "IssuingFields.h"
#include "cret_cos.h"
#include "readerkit/Export.h"

using cosbuild::ApduBuilder;
using cosbuild::IssuingFields;

namespace {

constexpr int kRefused = ByteBatch::kRefused;

// Kind 0 of Create_DF is the MF; 1 and 2 are also accepted, up to kLastDirectoryKind.
constexpr std::uint8_t kMasterFile = 0x00;
constexpr std::uint8_t kLastDirectoryKind = 0x02;
// Create_DF refuses any b0 other than this key identifier.
constexpr std::uint8_t kMasterKeyId = 0x1F;
// Filler byte for an unused name position; a name always fills kNameBytes bytes.
constexpr std::uint8_t kNoName = 0xFF;
constexpr std::size_t kNameBytes = 16;

// Elementary file types and the overhead their size carries.
constexpr std::uint8_t kDirectoryRecords = 0x03;
constexpr std::uint8_t kCyclic = 0x05;
constexpr std::uint8_t kLinear = 0x06;
constexpr std::uint8_t kVariable = 0x07;
constexpr std::uint8_t kBinary = 0x08;
// Added to the size of each file shape IsShape checks except binary.
constexpr std::uint32_t kFileHeader = 4;

constexpr std::uint8_t kKeyFile = 0x3F;
constexpr std::uint8_t kPinFile = 0x3A;
constexpr std::uint8_t kResetFormat = 0x01;
constexpr std::uint8_t kLastShortFileId = 0x1E;
// Highest key identifier Create_ED accepts for each of its four keys.
constexpr std::uint8_t kLastKeyId = 0x7F;
// The PIN block always sends 8 bytes; the positions after the PIN must be FF.
constexpr std::size_t kPinBlockBytes = 8;
constexpr std::uint8_t kLongestPin = 6;

ApduBuilder CreateCommand(std::uint16_t fileId)
{
    // P1 P2 are the identifier, high byte first: 3F00 gives 80 E0 3F 00.
    return ApduBuilder(0x80, 0xE0, static_cast<std::uint8_t>(fileId >> 8),
                       static_cast<std::uint8_t>(fileId & 0xFF));
}

std::vector<std::uint8_t> Bytes(const unsigned char* from, std::size_t count)
{
    // Copies exactly count bytes, so the caller's array must hold that many.
    return std::vector<std::uint8_t>(from, from + count);
}

// The MF has no name (16 x FF); a DDF or DF a name of 1 to 16 bytes, then
// only FF up to 16.
bool IsName(std::uint8_t kind, const unsigned char* name)
{
    // All 16 bytes are read. The length is the run of bytes before the first FF, and everything
    // after it must be FF. So A0 00 00 00 03 followed by eleven FF is a 5-byte name, while an FF
    // inside a name is refused.
    std::size_t length = 0;
    while (length < kNameBytes && name[length] != kNoName)
        ++length;
    for (std::size_t i = length; i < kNameBytes; ++i) {
        if (name[i] != kNoName)
            return false;
    }
    // The MF must have an empty name; a DDF or DF must have at least one byte.
    return kind == kMasterFile ? length == 0 : length > 0;
}

// The size must be what the file's shape needs: p records of q bytes (a
// binary file: p q is the size itself) and the type's overhead.
bool IsShape(std::uint8_t type, std::uint32_t size, std::uint8_t p, std::uint8_t q)
{
    const bool records = p >= 0x01 && p <= 0xFE;
    switch (type) {
    case kDirectoryRecords:
    case kCyclic:
        // A directory-record or cyclic file has one extra byte per record: 3 records of 10 bytes
        // need (10 + 1) * 3 + 4 = 37.
        return records && q != 0 && size == (q + 1u) * p + kFileHeader;
    case kLinear:
        // Linear: 3 records of 10 bytes need 10 * 3 + 4 = 34.
        return records && q != 0 && size == static_cast<std::uint32_t>(q) * p + kFileHeader;
    case kVariable:
        // A variable-record file only needs more than p + 4 bytes, and q is not checked.
        return records && size > p + kFileHeader;
    case kBinary:
        // For a binary file, p and q are the size's high and low bytes: p 01 with q 00 means size
        // 256.
        return size >= 1 && size <= 0x7FFF && size == (static_cast<std::uint32_t>(p) << 8 | q);
    default:
        return false;
    }
}

}  // namespace

SICARD_MAKER_EXPORT int Del_Card(unsigned char* batch)
{
    // No data and Le 00, so the batch is 01 05 80 0E 00 00 00.
    return ByteBatch::Write(ApduBuilder(0x80, 0x0E, 0x00, 0x00).Le(0x00), batch);
}

SICARD_MAKER_EXPORT int Create_DF(unsigned char kind, const unsigned char* fid,
                                  const unsigned char* name, unsigned short size,
                                  unsigned char b0, unsigned char b1, unsigned char b2,
                                  unsigned char b3, unsigned char b4, unsigned char b5,
                                  unsigned char* batch)
{
    std::uint16_t id = 0;
    if (!ByteBatch::FileId(fid, id) || name == nullptr || kind > kLastDirectoryKind ||
        size == 0 || b0 != kMasterKeyId || !IsName(kind, name))
        return kRefused;
    // The MF must be 3F00 itself, while a DDF or DF must use an identifier that is not reserved.
    if (kind == kMasterFile ? id != 0x3F00 : !IssuingFields::IsNewFileId(id))
        return kRefused;
    // Data: kind, size high and low, b0 to b5, then the 16 name bytes, 25 bytes in all.
    return ByteBatch::Write(CreateCommand(id)
                                .Data(kind)
                                .Data({static_cast<std::uint8_t>(size >> 8),
                                       static_cast<std::uint8_t>(size)})
                                .Data({b0, b1, b2, b3, b4, b5})
                                .Data(Bytes(name, kNameBytes)),
                            batch);
}

SICARD_MAKER_EXPORT int Create_EF(unsigned char type, const unsigned char* fid,
                                  unsigned char access1, unsigned short size,
                                  unsigned char option1, unsigned char access2,
                                  unsigned char access3, unsigned char ukFlag, unsigned char q,
                                  unsigned char p, unsigned char access4, unsigned char* batch)
{
    std::uint16_t id = 0;
    // option1 is the short file identifier 0-30, and ukFlag must be 0 or 1. The size must match
    // the type, p and q exactly.
    if (!ByteBatch::FileId(fid, id) || !IssuingFields::IsNewFileId(id) ||
        option1 > kLastShortFileId || ukFlag > 1 || !IsShape(type, size, p, q))
        return kRefused;
    // The access bytes go in the order 1, 2, 3, 4, not the order of the arguments, followed by
    // option1, ukFlag, p and q.
    return ByteBatch::Write(CreateCommand(id)
                                .Data(type)
                                .Data({static_cast<std::uint8_t>(size >> 8),
                                       static_cast<std::uint8_t>(size)})
                                .Data({access1, access2, access3, access4, option1, ukFlag, p, q}),
                            batch);
}

SICARD_MAKER_EXPORT int cret_create_key(const unsigned char* fid, unsigned char count,
                                        unsigned char* batch)
{
    std::uint16_t id = 0;
    // Once count is not zero, it is sent as given.
    if (!ByteBatch::FileId(fid, id) || !IssuingFields::IsNewFileId(id) || count == 0)
        return kRefused;
    return ByteBatch::Write(CreateCommand(id).Data({kKeyFile, count}), batch);
}

SICARD_MAKER_EXPORT int cret_create_pin(const unsigned char* fid, unsigned char pinLength,
                                        const unsigned char* pinBlock, unsigned char counter,
                                        unsigned char nextState, unsigned char* batch)
{
    std::uint16_t id = 0;
    if (!ByteBatch::FileId(fid, id) || !IssuingFields::IsNewFileId(id) || pinBlock == nullptr ||
        pinLength < 1 || pinLength > kLongestPin || counter > 0x0F || nextState > 0x0F)
        return kRefused;
    // With pinLength 4, bytes 4 to 7 of the block must each be FF.
    for (std::size_t i = pinLength; i < kPinBlockBytes; ++i) {
        if (pinBlock[i] != 0xFF)
            return kRefused;
    }
    // After the type 3A, the length and the 8-byte block, the counter goes in both nibbles (3
    // gives 33), then the next state.
    return ByteBatch::Write(CreateCommand(id)
                                .Data({kPinFile, pinLength})
                                .Data(Bytes(pinBlock, kPinBlockBytes))
                                .Data({static_cast<std::uint8_t>(counter << 4 | counter),
                                       nextState}),
                            batch);
}

SICARD_MAKER_EXPORT int Create_Reset(const unsigned char* fid, unsigned char format,
                                     const unsigned char* info, unsigned char* batch)
{
    std::uint16_t id = 0;
    // Only the identifier 2F01 and format 01 are accepted, and info must hold 13 bytes.
    if (!ByteBatch::FileId(fid, id) || id != IssuingFields::kResetFileId ||
        format != kResetFormat || info == nullptr)
        return kRefused;
    return ByteBatch::Write(CreateCommand(id)
                                .Data({IssuingFields::kResetInfo, format})
                                .Data(Bytes(info, IssuingFields::kResetInfoBytes)),
                            batch);
}

SICARD_MAKER_EXPORT int Create_ED(const unsigned char* fid, unsigned char loadKey,
                                  unsigned char purchaseKey, unsigned char tacKey,
                                  unsigned char dsk, unsigned char sfi, unsigned char* batch)
{
    std::uint16_t id = 0;
    // Each of the four key identifiers must be 00-7F, and sfi 0-30.
    if (!ByteBatch::FileId(fid, id) || !IssuingFields::IsNewFileId(id) || loadKey > kLastKeyId ||
        purchaseKey > kLastKeyId || tacKey > kLastKeyId || dsk > kLastKeyId ||
        sfi > kLastShortFileId)
        return kRefused;
    // Written against kPurseSize (1000) bytes rather than the default kSize.
    return ByteBatch::Write(
        CreateCommand(id).Data({IssuingFields::kPurse, loadKey, purchaseKey, tacKey, dsk, sfi}),
        batch, ByteBatch::kPurseSize);
}

// Each exported builder must have exactly the type the header declares for its pointer, so a
// changed signature stops the build.
static_assert(std::is_same_v<decltype(&Del_Card), CRET_Del_CardFn>);
static_assert(std::is_same_v<decltype(&Create_DF), CRET_Create_DFFn>);
static_assert(std::is_same_v<decltype(&Create_EF), CRET_Create_EFFn>);
static_assert(std::is_same_v<decltype(&cret_create_key), CRET_cret_create_keyFn>);
static_assert(std::is_same_v<decltype(&cret_create_pin), CRET_cret_create_pinFn>);
static_assert(std::is_same_v<decltype(&Create_Reset), CRET_Create_ResetFn>);
static_assert(std::is_same_v<decltype(&Create_ED), CRET_Create_EDFn>);
