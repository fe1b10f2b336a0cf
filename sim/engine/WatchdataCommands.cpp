// This family's handlers are its own on purpose (see CommandTable.h).
#include "WatchdataCommands.h"

#include <memory>

#include "CardErase.h"
#include "ElementaryFiles.h"
#include "FileCreation.h"
#include "WriteKeyCommand.h"

namespace sim {

namespace {

// Instruction bytes registered under class 80; kDirectory is the first data byte that selects the
// directory layout.
constexpr std::uint8_t kErase = 0x0E;
constexpr std::uint8_t kCreateFile = 0xE0;
constexpr std::uint8_t kWriteKey = 0xD4;
constexpr std::uint8_t kDirectory = 0x38;

// Elementary files: type, size (2), condition 1, condition 2, SFI.
constexpr std::size_t kEfData = 6;
constexpr std::size_t kMaxName = 16;
constexpr std::uint8_t kMaxSfi = 30;

// Files here take their room from the parent directory's space.
constexpr auto kRoom = FileCreation::Room::FromParent;
// Variable-record files keep one byte of their space; key files have a
// 5-byte header and 23 bytes a key.
constexpr FileShapeRules kShapes{false, 1, 0, 5, 23, false};

// Checked against P1P2 before any data is parsed, and answered as wrong P1P2; 3F00 is among them,
// so this family never creates an MF.
bool Reserved(std::uint16_t id)
{
    return id == 0x3F00 || id == 0x3FFF || id == 0xFFFF;
}

std::size_t Size(const Bytes& data)
{
    return std::size_t(data[1] << 8 | data[2]);
}

// Clears only the contents of the current directory, under that directory's own erase condition; a
// missing current directory answers file not found.
Response Erase(CardSession& session, const CommandApdu& apdu)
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
    // Only an upper bound is needed: CreateFile has already required 6 bytes, which leaves at
    // least one name byte after the 5-byte header.
    if (data.size() > 5 + kMaxName || Size(data) == 0) {
        return nullptr;
    }
    auto df = std::make_unique<CardFile>(FileKind::Df, id);
    df->space = Size(data);
    df->createAccess = AccessCondition(data[3]);
    df->eraseAccess = AccessCondition(data[4]);
    df->dfName.assign(data.begin() + 5, data.end());
    return df;
}

// type size(2) condition1 condition2 sfi [the reset information].
std::unique_ptr<CardFile> NewElementaryFile(std::uint16_t id, const Bytes& data)
{
    // The expected length is 6, or 6 plus the reset-information bytes, and it must match exactly;
    // any mismatch gives null, which CreateFile answers as wrong data.
    const std::uint8_t type = data[0];
    const bool resetInfo = type == ElementaryFiles::kResetInfo;
    const std::size_t expected = kEfData + (resetInfo ? ElementaryFiles::kResetInfoBytes : 0);
    if (data.size() != expected || data[5] > kMaxSfi) {
        return nullptr;
    }
    std::unique_ptr<CardFile> file;
    if (resetInfo) {
        if (Size(data) != ElementaryFiles::kResetInfoBytes) {
            return nullptr;
        }
        file = ElementaryFiles::ResetInformation(id, Bytes(data.begin() + kEfData, data.end()));
        file->readAccess = AccessCondition(data[3]);
        file->updateAccess = AccessCondition(data[4]);
    } else if (type == ElementaryFiles::kPurse) {
        if (Size(data) != ElementaryFiles::kPurseBytes) {
            return nullptr;
        }
        // Only the read condition comes from the request; the purse's update condition stays as
        // ElementaryFiles::Purse set it.
        file = ElementaryFiles::Purse(id);
        file->readAccess = AccessCondition(data[3]);
    } else {
        file = ElementaryFiles::Make(id, type, Size(data), kShapes);
        if (!file) {
            return nullptr;
        }
        // Key files return here, before the SFI is set.
        if (type == ElementaryFiles::kKeys) {
            // Condition 1 is the condition of adding a key; no SFI.
            file->updateAccess = AccessCondition(data[3]);
            return file;
        }
        file->readAccess = AccessCondition(data[3]);
        file->updateAccess = AccessCondition(data[4]);
    }
    file->sfi = data[5];
    return file;
}

// Checks run in order: length and Le, reserved id, current directory, then the layout; a null from
// either builder becomes wrong data.
Response CreateFile(CardSession& session, const CommandApdu& apdu)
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
    // Tested on the raw type byte because the reset-information file has its own creation path.
    if (apdu.data[0] == ElementaryFiles::kResetInfo) {
        return ElementaryFiles::CreateResetInformation(session, *parent, std::move(file), kRoom);
    }
    return FileCreation::Create(session, *parent, std::move(file), kRoom);
}

// The same WRITE KEY parser the other families use, with conditions written high nibble first.
Response WriteKey(CardSession& session, const CommandApdu& apdu)
{
    return WriteKeyCommand::Run(session, apdu, WriteKeyCommand::Conditions::HighLow);
}

}  // namespace

// The same three class-80 instructions as the other families, each mapped to this family's own
// handler.
void WatchdataCommands::AddTo(CommandTable& table)
{
    table.Add(0x80, kErase, Erase);
    table.Add(0x80, kCreateFile, CreateFile);
    table.Add(0x80, kWriteKey, WriteKey);
}

}  // namespace sim
