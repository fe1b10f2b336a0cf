#include "WatchdataCommands.h"

#include <algorithm>
#include <array>
#include <memory>

#include "CardErase.h"
#include "FileCreation.h"
#include "KeyStore.h"
#include "text/HexText.h"

namespace sim {

namespace {

constexpr std::uint8_t kErase = 0x0E;
constexpr std::uint8_t kCreateFile = 0xE0;
constexpr std::uint8_t kWriteKey = 0xD4;
constexpr std::uint8_t kAddKey = 0x01;

// Type bytes of CREATE FILE.
constexpr std::uint8_t kBinary = 0x28;
constexpr std::uint8_t kLinear = 0x2A;
constexpr std::uint8_t kVariable = 0x2C;
constexpr std::uint8_t kResetInfo = 0x2D;
constexpr std::uint8_t kCyclic = 0x2E;
constexpr std::uint8_t kPurse = 0x2F;
constexpr std::uint8_t kDirectory = 0x38;
constexpr std::uint8_t kKeys = 0x3F;

// Elementary files: type, size (2), condition 1, condition 2, SFI.
constexpr std::size_t kEfData = 6;
constexpr std::size_t kResetInfoBytes = 13;
constexpr std::size_t kPurseBytes = 11;
constexpr std::size_t kKeyFileHeader = 5;
constexpr std::size_t kKeySlot = 23;
constexpr std::size_t kMaxRecordNumber = 0xFE;
constexpr std::size_t kMaxRecordLength = 0xFF;
constexpr std::uint8_t kMaxSfi = 30;

constexpr auto kRule = FileCreation::DirectorySpace::FromParent;

// Key types by their type byte 30 to 38.
constexpr std::array<KeyType, 9> kKeyTypes{KeyType::Exk, KeyType::Pin, KeyType::Puk,
                                           KeyType::Stk, KeyType::Irk, KeyType::Dsk,
                                           KeyType::Dtk, KeyType::Dpk, KeyType::Dlk};
constexpr std::uint8_t kFirstKeyType = 0x30;

bool Reserved(std::uint16_t id)
{
    return id == 0x3F00 || id == 0x3FFF || id == 0xFFFF;
}

Response Erase(CardSession& session, const Apdu& apdu)
{
    if (apdu.P1P2() != 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (!apdu.data.empty()) {
        return Response::Status(sw::kWrongLength);
    }
    CardFile* df = session.CurrentDf();
    if (!df) {
        return Response::Status(sw::kFileNotFound);
    }
    if (!session.Allows(df->eraseAccess)) {
        return Response::Status(sw::kSecurityNotSatisfied);
    }
    CardErase::Contents(session, *df);
    return Response::Ok();
}

// 38 size(2) create-condition erase-condition name(1..16).
std::unique_ptr<CardFile> NewDirectory(std::uint16_t id, const Bytes& data)
{
    const std::size_t size = std::size_t(data[1] << 8 | data[2]);
    if (data.size() < 6 || data.size() > 5 + 16 || size == 0) {
        return nullptr;
    }
    auto df = std::make_unique<CardFile>(FileKind::Df, id);
    df->space = size;
    df->createAccess = AccessCondition(data[3]);
    df->eraseAccess = AccessCondition(data[4]);
    df->dfName.assign(data.begin() + 5, data.end());
    return df;
}

// Sets kind-specific contents from the two size bytes; false when the
// size does not fit the kind.
bool Shape(CardFile& file, std::uint8_t type, std::size_t size)
{
    const std::size_t first = size >> 8;
    const std::size_t second = size & 0xFF;
    switch (type) {
    case kBinary:
        if (size < 1 || size > 0x7FFF) {
            return false;
        }
        file.data.assign(size, 0x00);
        file.space = size;
        return true;
    case kLinear:
    case kCyclic:
        if (first < 1 || first > kMaxRecordNumber || second < 1) {
            return false;
        }
        file.recordCount = first;
        file.recordSize = second;
        file.space = first * second;
        if (type == kLinear) {
            file.records.assign(first, Bytes(second, 0x00));
        }
        return true;
    case kVariable:
        // Records of 1 to 255 bytes while their lengths add up to the
        // space less one byte.
        if (size < 2) {
            return false;
        }
        file.recordCount = kMaxRecordNumber;
        file.recordSize = std::min(kMaxRecordLength, size - 1);
        file.recordBytes = size - 1;
        file.space = size;
        return true;
    case kKeys:
        if (size < kKeyFileHeader + kKeySlot || (size - kKeyFileHeader) % kKeySlot != 0 ||
            (size - kKeyFileHeader) / kKeySlot > 0xFF) {
            return false;
        }
        file.keyCapacity = (size - kKeyFileHeader) / kKeySlot;
        file.space = size;
        return true;
    default:
        return false;
    }
}

std::optional<FileKind> KindOf(std::uint8_t type)
{
    switch (type) {
    case kBinary:
    case kResetInfo:
    case kPurse:
        return FileKind::Binary;
    case kLinear:
        return FileKind::LinearFixed;
    case kCyclic:
        return FileKind::Cyclic;
    case kVariable:
        return FileKind::Variable;
    case kKeys:
        return FileKind::Keys;
    default:
        return std::nullopt;
    }
}

// type size(2) condition1 condition2 sfi [contents of a reset-information file].
std::unique_ptr<CardFile> NewElementaryFile(std::uint16_t id, const Bytes& data)
{
    const std::uint8_t type = data[0];
    const auto kind = KindOf(type);
    const std::size_t expected = kEfData + (type == kResetInfo ? kResetInfoBytes : 0);
    if (!kind || data.size() != expected || data[5] > kMaxSfi) {
        return nullptr;
    }
    const std::size_t size = std::size_t(data[1] << 8 | data[2]);
    auto file = std::make_unique<CardFile>(*kind, id);
    file->readAccess = AccessCondition(data[3]);
    file->updateAccess = AccessCondition(data[4]);
    file->sfi = data[5];
    if (type == kResetInfo) {
        // Readable as the conditions say, its contents fixed at creation.
        if (size != kResetInfoBytes) {
            return nullptr;
        }
        file->data.assign(data.begin() + kEfData, data.end());
        file->space = kResetInfoBytes;
        return file;
    }
    if (type == kPurse) {
        // Balance 4, online counter 2, offline counter 2, overdraft limit
        // 3: changed by the purse commands only.
        if (size != kPurseBytes) {
            return nullptr;
        }
        file->data.assign(kPurseBytes, 0x00);
        file->updateAccess = AccessCondition(AccessCondition::kNever);
        file->space = kPurseBytes;
        return file;
    }
    if (type == kKeys) {
        // Never read; condition 1 is the condition of adding a key.
        file->readAccess = AccessCondition(AccessCondition::kNever);
        file->updateAccess = AccessCondition(data[3]);
        file->sfi = 0;
    }
    return Shape(*file, type, size) ? std::move(file) : nullptr;
}

// From the next reset on, the reset information is the historical bytes of
// the answer to reset, and its last 6 bytes the card's serial number.
void TakeResetInformation(CardImage& image, const Bytes& info)
{
    image.atr = {0x3B, 0x6D, 0x00, 0x00};
    image.atr.insert(image.atr.end(), info.begin(), info.end());
    image.serial = HexText::FromBytes(info.data() + info.size() - 6, 6);
}

Response CreateFile(CardSession& session, const Apdu& apdu)
{
    if (apdu.data.size() < kEfData || apdu.le) {
        return Response::Status(sw::kWrongLength);
    }
    const std::uint16_t id = std::uint16_t(apdu.P1P2());
    if (Reserved(id)) {
        return Response::Status(sw::kWrongP1P2);
    }
    CardFile* parent = session.CurrentDf();
    if (!parent) {
        return Response::Status(sw::kFileNotFound);
    }
    const bool directory = apdu.data[0] == kDirectory;
    auto file = directory ? NewDirectory(id, apdu.data) : NewElementaryFile(id, apdu.data);
    if (!file) {
        return Response::Status(sw::kWrongData);
    }
    const bool resetInfo = apdu.data[0] == kResetInfo && parent == session.Image().mf.get();
    const Bytes contents = file->data;
    Response response = FileCreation::Create(session, *parent, std::move(file), kRule);
    if (response.sw == sw::kOk && resetInfo) {
        TakeResetInformation(session.Image(), contents);
    }
    return response;
}

// type usage change next-state version algorithm counter key.
Response WriteKey(CardSession& session, const Apdu& apdu)
{
    if (apdu.p1 != kAddKey) {
        return Response::Status(sw::kWrongP1P2);
    }
    const Bytes& data = apdu.data;
    if (data.size() < 8 || apdu.le) {
        return Response::Status(sw::kWrongLength);
    }
    if (data[0] < kFirstKeyType || data[0] >= kFirstKeyType + kKeyTypes.size()) {
        return Response::Status(sw::kWrongData);
    }
    CardKey key;
    key.type = kKeyTypes[data[0] - kFirstKeyType];
    key.id = apdu.p2;
    key.usage = AccessCondition(data[1]);
    key.change = AccessCondition(data[2]);
    key.nextState = data[3];
    key.version = data[4];
    key.algorithm = data[5];
    key.maxTries = data[6] >> 4;
    key.triesLeft = data[6] & 0x0F;
    key.value.assign(data.begin() + 7, data.end());
    const std::size_t length = key.value.size();
    const bool lengthFits = key.type == KeyType::Pin ? length <= 6 : (length == 8 || length == 16);
    if (!lengthFits) {
        return Response::Status(sw::kWrongLength);
    }
    if (key.nextState > 0x0F || key.triesLeft > key.maxTries) {
        return Response::Status(sw::kWrongData);
    }
    return Response::Status(KeyStore::Write(session, std::move(key)));
}

}  // namespace

void WatchdataCommands::AddTo(CommandTable& table)
{
    table.Add(0x80, kErase, Erase);
    table.Add(0x80, kCreateFile, CreateFile);
    table.Add(0x80, kWriteKey, WriteKey);
}

}  // namespace sim
