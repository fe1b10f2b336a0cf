// This family's handlers are its own on purpose (see CommandTable.h).
#include "TecsunCommands.h"

#include <array>

#include "CardErase.h"
#include "ElementaryFiles.h"
#include "FileCreation.h"
#include "KeyStore.h"
#include "WriteKeyCommand.h"

namespace sim {

namespace {

// Instruction bytes registered under class 80 in AddTo; kDirectory is the first data byte that
// makes CREATE build a directory instead of an elementary file.
constexpr std::uint8_t kErase = 0x0E;
constexpr std::uint8_t kCreateFile = 0xE0;
constexpr std::uint8_t kWriteKey = 0xD4;
constexpr std::uint8_t kDirectory = 0x38;
constexpr std::uint16_t kMfId = 0x3F00;
// Bounds for the directory name that follows the 5-byte header (so directory data runs 6 to 21
// bytes) and for the SFI read from data[6].
constexpr std::size_t kMaxName = 16;
constexpr std::uint8_t kMaxSfi = 30;
// Elementary files: type, size (2), access mode, condition 1, condition 2, SFI.
constexpr std::size_t kEfData = 7;

// The master-key form of WRITE KEY carries a 3-byte header before a 16-byte key, so its Lc is 19
// (13 hex); WriteKey uses the sum to tell the form apart.
constexpr std::size_t kMasterKeyHeader = 3;
constexpr std::size_t kKeyLength = 16;
// Attributes the master key always gets: its change condition and the security state reached once
// it authenticates.
constexpr std::uint8_t kChangeAfterAuthentication = 0xF2;
constexpr std::uint8_t kAuthenticatedState = 0x02;

// Every creation here, directory or elementary file, is passed FromCard as its room.
constexpr auto kRoom = FileCreation::Room::FromCard;
// Record sizes length first; variable records one length byte each; key
// files 26 bytes a key with no header.
constexpr FileShapeRules kShapes{true, 0, 1, 0, 26, false};

// Ids no elementary file may take; CreateDirectory rejects only the last two, since 3F00 is how it
// makes the MF.
bool Reserved(std::uint16_t id)
{
    return id == kMfId || id == 0x3FFF || id == 0xFFFF;
}

// Big-endian size from data bytes 1 and 2, e.g. 01 00 gives 256; callers must already know the
// data has at least 3 bytes.
std::size_t Size(const Bytes& data)
{
    return std::size_t(data[1] << 8 | data[2]);
}

// Erases the whole card; the MF's erase condition is checked only when an MF exists, so a blank
// card answers OK without any authentication.
Response Erase(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.P1P2() != 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (!apdu.data.empty()) {
        return Response::Status(sw::kWrongLength);
    }
    const CardFile* mf = session.Image().mf.get();
    if (mf && !session.Allows(mf->eraseAccess)) {
        return Response::Status(sw::kSecurityNotSatisfied);
    }
    CardErase::WholeCard(session);
    return Response::Ok();
}

// 38 size(2) create erase name(1..16).
Response CreateDirectory(CardSession& session, std::uint16_t id, const Bytes& data)
{
    // 5 header bytes plus a 1 to 16 byte name; a zero size is refused because a directory's size
    // is the room for its own files.
    if (data.size() < 6 || data.size() > 5 + kMaxName || Size(data) == 0 || id == 0x3FFF ||
        id == 0xFFFF) {
        return Response::Status(sw::kWrongData);
    }
    auto df = std::make_unique<CardFile>(id == kMfId ? FileKind::Mf : FileKind::Df, id);
    df->space = Size(data);
    df->createAccess = AccessCondition(data[3]);
    df->eraseAccess = AccessCondition(data[4]);
    df->dfName.assign(data.begin() + 5, data.end());
    // The MF is created without a current directory; any other directory needs one as its parent,
    // so its lookup comes only after this branch.
    if (id == kMfId) {
        return FileCreation::CreateMf(session, std::move(df));
    }
    CardFile* parent = session.CurrentDf();
    if (!parent) {
        return Response::Status(sw::kFileNotFound);
    }
    return FileCreation::Create(session, *parent, std::move(df), kRoom);
}

// Which of a file's two conditions apply, by its access mode 0 to 4.
bool ApplyMode(CardFile& file, std::uint8_t mode, std::uint8_t first, std::uint8_t second)
{
    constexpr std::uint8_t kFree = AccessCondition::kFree;
    constexpr std::uint8_t kNever = AccessCondition::kNever;
    struct Mode {
        std::uint8_t read;
        std::uint8_t update;
    };
    // 0 marks "condition 1", 1 "condition 2".
    const std::array<Mode, 5> modes{{
        {kFree, kFree},
        {kFree, second},
        {first, second},
        {first, kNever},
        {kNever, second},
    }};
    if (mode >= modes.size()) {
        return false;
    }
    file.readAccess = AccessCondition(modes[mode].read);
    file.updateAccess = AccessCondition(modes[mode].update);
    return true;
}

Response CreateElementaryFile(CardSession& session, std::uint16_t id, const Bytes& data)
{
    const std::uint8_t type = data[0];
    const bool resetInfo = type == ElementaryFiles::kResetInfo;
    const std::size_t expected = kEfData + (resetInfo ? ElementaryFiles::kResetInfoBytes : 0);
    // The size check comes first in the ||, so data[6] is read only once the length is exactly 7,
    // or 7 plus the reset-information bytes.
    if (data.size() != expected || Reserved(id) || data[6] > kMaxSfi) {
        return Response::Status(sw::kWrongData);
    }
    std::unique_ptr<CardFile> file;
    if (resetInfo) {
        if (Size(data) != ElementaryFiles::kResetInfoBytes) {
            return Response::Status(sw::kWrongData);
        }
        file = ElementaryFiles::ResetInformation(id, Bytes(data.begin() + kEfData, data.end()));
    } else if (type == ElementaryFiles::kPurse) {
        if (Size(data) != ElementaryFiles::kPurseBytes) {
            return Response::Status(sw::kWrongData);
        }
        file = ElementaryFiles::Purse(id);
    } else {
        file = ElementaryFiles::Make(id, type, Size(data), kShapes);
        if (!file) {
            return Response::Status(sw::kWrongData);
        }
    }
    // Key files keep only condition 1, as the condition for adding a key; their mode byte and
    // condition 2 are ignored and they get no SFI.
    if (type == ElementaryFiles::kKeys) {
        file->updateAccess = AccessCondition(data[4]);  // condition 1: adding a key
    } else if (!ApplyMode(*file, data[3], data[4], data[5])) {
        return Response::Status(sw::kWrongData);
    } else {
        file->sfi = data[6];
    }
    // Applied after the mode, so whatever mode a purse was created with, its update condition ends
    // up as never.
    if (type == ElementaryFiles::kPurse) {
        file->updateAccess = AccessCondition(AccessCondition::kNever);
    }
    // The parent is looked up only after the file is built, so a malformed request answers wrong
    // data even when no directory is current.
    CardFile* parent = session.CurrentDf();
    if (!parent) {
        return Response::Status(sw::kFileNotFound);
    }
    // The reset-information file also gets update never, and it goes through its own creation path
    // rather than FileCreation::Create.
    if (resetInfo) {
        file->updateAccess = AccessCondition(AccessCondition::kNever);
        return ElementaryFiles::CreateResetInformation(session, *parent, std::move(file), kRoom);
    }
    return FileCreation::Create(session, *parent, std::move(file), kRoom);
}

Response CreateFile(CardSession& session, const CommandApdu& apdu)
{
    // Six bytes is the shortest valid form of either layout; each branch then checks its exact
    // length.
    if (apdu.data.size() < 6 || apdu.le) {
        return Response::Status(sw::kWrongLength);
    }
    // P1 and P2 together are the new file's id.
    const std::uint16_t id = std::uint16_t(apdu.P1P2());
    return apdu.data[0] == kDirectory ? CreateDirectory(session, id, apdu.data)
                                      : CreateElementaryFile(session, id, apdu.data);
}

Response WriteMasterKey(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.p1 != 0x01 || apdu.p2 != 0x00) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (apdu.le) {
        return Response::Status(sw::kWrongLength);
    }
    // Only bytes 1 and 2 are checked here; WriteKey has already checked that byte 0 is 00.
    if (apdu.data[1] != 0x00 || apdu.data[2] != 0x00) {
        return Response::Status(sw::kWrongData);
    }
    // Version and algorithm keep their defaults; maxTries 0 means failures are not counted, and
    // the key is written into the current directory through KeyStore like any other.
    CardKey key;
    key.type = KeyType::Exk;
    key.id = 0x00;
    key.usage = AccessCondition(AccessCondition::kFree);
    key.change = AccessCondition(kChangeAfterAuthentication);
    key.nextState = kAuthenticatedState;
    key.maxTries = 0;
    key.triesLeft = 0;
    key.value.assign(apdu.data.begin() + kMasterKeyHeader, apdu.data.end());
    return Response::Status(KeyStore::Write(session, std::move(key)));
}

// The master-key form: Lc 13 and a first data byte 00 (no key type).
Response WriteKey(CardSession& session, const CommandApdu& apdu)
{
    // A type byte of 00 lies below the 30 to 38 range that WriteKeyCommand::Run accepts, so this
    // form could not pass through that path.
    if (apdu.data.size() == kMasterKeyHeader + kKeyLength && apdu.data[0] == 0x00) {
        return WriteMasterKey(session, apdu);
    }
    return WriteKeyCommand::Run(session, apdu, WriteKeyCommand::Conditions::HighLow);
}

}  // namespace

// Registers all three handlers under class 80; the ids are the kErase, kCreateFile and kWriteKey
// constants above.
void TecsunCommands::AddTo(CommandTable& table)
{
    table.Add(0x80, kErase, Erase);
    table.Add(0x80, kCreateFile, CreateFile);
    table.Add(0x80, kWriteKey, WriteKey);
}

}  // namespace sim
