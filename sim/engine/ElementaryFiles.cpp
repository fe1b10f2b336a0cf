/*
 * Builds empty elementary files from a type code and a two-byte size, read by a family's
 * FileShapeRules, plus the fixed reset-information and purse files. Make picks a shaper for each
 * type and returns null when the size does not fit. Reset information created in the MF also sets
 * the image's serial and ATR: the family must yield an ATR for the serial in the information's
 * last 6 bytes, which is checked before the file is created and applied after.
 */
#include "ElementaryFiles.h"

#include <algorithm>

#include "text/HexText.h"

namespace sim {

namespace {

constexpr std::size_t kMaxRecords = 0xFE;
constexpr std::size_t kMaxRecordLength = 0xFF;
constexpr std::size_t kMaxBinary = 0x7FFF;
constexpr std::size_t kSerialBytes = 6;

// The count must be 1 to FE and the length at least 1; space is count times length.
bool ShapeRecords(CardFile& file, std::size_t count, std::size_t length)
{
    if (count < 1 || count > kMaxRecords || length < 1) {
        return false;
    }
    file.recordCount = count;
    file.recordSize = length;
    file.space = count * length;
    if (file.Kind() == FileKind::LinearFixed) {
        file.records.assign(count, Bytes(length, 0x00));
    }
    return true;
}

bool ShapeVariable(CardFile& file, std::size_t size, const FileShapeRules& rules)
{
    // Example with a 4-byte header and 1 byte per record: size 100 leaves 96 bytes for records and
    // a longest record of 95, and 6 is the smallest size accepted.
    if (size < rules.variableHeader + rules.variablePerRecord + 1) {
        return false;
    }
    const std::size_t forRecords = size - rules.variableHeader;
    file.recordCount = kMaxRecords;
    file.recordSize = std::min(kMaxRecordLength, forRecords - rules.variablePerRecord);
    file.recordBytes = forRecords;
    file.recordOverhead = rules.variablePerRecord;
    file.space = size;
    return true;
}

bool ShapeKeys(CardFile& file, std::size_t size, const FileShapeRules& rules)
{
    std::size_t count = 0;
    // With keyCountFirst, the high byte is the key count and the low byte must equal the slot
    // size; for example, with 16-byte slots, size 0510 gives 5 keys and space 80.
    if (rules.keyCountFirst) {
        count = size >> 8;
        if ((size & 0xFF) != rules.keySlot) {
            return false;
        }
        file.space = count * rules.keySlot;
    } else {
        if (size < rules.keyHeader || (size - rules.keyHeader) % rules.keySlot != 0) {
            return false;
        }
        count = (size - rules.keyHeader) / rules.keySlot;
        file.space = size;
    }
    if (count < 1 || count > kMaxRecords) {
        return false;
    }
    file.keyCapacity = count;
    file.readAccess = AccessCondition(AccessCondition::kNever);
    return true;
}

}  // namespace

std::unique_ptr<CardFile> ElementaryFiles::Make(std::uint16_t id, std::uint8_t type,
                                                std::size_t size, const FileShapeRules& rules)
{
    const std::size_t high = size >> 8;
    const std::size_t low = size & 0xFF;
    // recordLengthFirst swaps the halves: size 0A10 gives 10 records of 16 bytes, or 16 records of
    // 10 bytes when it is set.
    const std::size_t count = rules.recordLengthFirst ? low : high;
    const std::size_t length = rules.recordLengthFirst ? high : low;
    std::unique_ptr<CardFile> file;
    bool fits = false;
    switch (type) {
    case kBinary:
        file = std::make_unique<CardFile>(FileKind::Binary, id);
        fits = size >= 1 && size <= kMaxBinary;
        // A binary size outside 1 to 7FFF is not allocated, since that file is discarded below.
        file->data.assign(fits ? size : 0, 0x00);
        file->space = size;
        break;
    case kLinear:
        file = std::make_unique<CardFile>(FileKind::LinearFixed, id);
        fits = ShapeRecords(*file, count, length);
        break;
    case kCyclic:
        file = std::make_unique<CardFile>(FileKind::Cyclic, id);
        fits = ShapeRecords(*file, count, length);
        break;
    case kVariable:
        file = std::make_unique<CardFile>(FileKind::Variable, id);
        fits = ShapeVariable(*file, size, rules);
        break;
    case kKeys:
        file = std::make_unique<CardFile>(FileKind::Keys, id);
        fits = ShapeKeys(*file, size, rules);
        break;
    default:
        break;
    }
    return fits ? std::move(file) : nullptr;
}

std::unique_ptr<CardFile> ElementaryFiles::ResetInformation(std::uint16_t id, const Bytes& info)
{
    auto file = std::make_unique<CardFile>(FileKind::Binary, id);
    file->data = info;
    file->space = info.size();
    file->updateAccess = AccessCondition(AccessCondition::kNever);
    return file;
}

std::unique_ptr<CardFile> ElementaryFiles::Purse(std::uint16_t id)
{
    auto file = std::make_unique<CardFile>(FileKind::Binary, id);
    file->data.assign(kPurseBytes, 0x00);
    file->space = kPurseBytes;
    file->updateAccess = AccessCondition(AccessCondition::kNever);
    return file;
}

namespace {

std::string SerialOf(const Bytes& info)
{
    // The serial is the last 6 bytes of the information as hex text, or an empty string when fewer
    // bytes are given.
    return info.size() < kSerialBytes
               ? std::string()
               : HexText::FromBytes(info.data() + info.size() - kSerialBytes, kSerialBytes);
}

}  // namespace

bool ElementaryFiles::ResetInformationFits(const CardImage& image, const Bytes& info)
{
    // The information fits exactly when the family yields a default ATR for that serial.
    return CardFamilies::DefaultAtr(image.family, SerialOf(info)).has_value();
}

bool ElementaryFiles::TakeResetInformation(CardImage& image, const Bytes& info)
{
    const std::string serial = SerialOf(info);
    auto atr = CardFamilies::DefaultAtr(image.family, serial);
    if (!atr) {
        return false;
    }
    // Serial and ATR change together, and only when the ATR exists.
    image.serial = serial;
    image.atr = *atr;
    return true;
}

Response ElementaryFiles::CreateResetInformation(CardSession& session, CardFile& parent,
                                                 std::unique_ptr<CardFile> file,
                                                 FileCreation::Room rule)
{
    CardImage& image = session.Image();
    // Only reset information placed directly in the MF feeds the image; anywhere else it is an
    // ordinary file.
    const bool inMf = &parent == image.mf.get();
    const Bytes info = file->data;
    if (inMf && !ResetInformationFits(image, info)) {
        return Response::Status(sw::kWrongData);
    }
    Response response = FileCreation::Create(session, parent, std::move(file), rule);
    // The information is taken only after a successful creation, so a refused create leaves the
    // serial and ATR as they were.
    if (response.sw == sw::kOk && inMf) {
        TakeResetInformation(image, info);
    }
    return response;
}

}  // namespace sim
