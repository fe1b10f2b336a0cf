// This family's handlers are its own on purpose (see CommandTable.h).
#include "MingwahCommands.h"

#include "CardErase.h"
#include "ElementaryFiles.h"
#include "FileCreation.h"
#include "WriteKeyCommand.h"

namespace sim {

namespace {

// These are the instruction bytes, all registered under class 80.
constexpr std::uint8_t kErase = 0x0E;
constexpr std::uint8_t kCreateFile = 0xE0;
constexpr std::uint8_t kWriteKey = 0xD4;

// P1 of CREATE and FINISH; P2 00 creates, 01 finishes.
constexpr std::uint8_t kMf = 0x00;
// These values are P1: they say what CREATE builds or what FINISH closes.
constexpr std::uint8_t kDirectory = 0x01;
constexpr std::uint8_t kElementaryFile = 0x02;
constexpr std::uint8_t kCreate = 0x00;
constexpr std::uint8_t kFinish = 0x01;

// This kind byte, at data offset 2, separates a DDF from a DF.
constexpr std::uint8_t kDdfKind = 0x01;
constexpr std::uint8_t kDfKind = 0x02;
constexpr std::size_t kMaxName = 16;
constexpr std::uint8_t kMaxSfi = 30;
// Elementary files: fid (2), type, size (2), condition 1, condition 2, SFI.
constexpr std::size_t kEfData = 8;

// Every file this family creates takes its room from the parent directory.
constexpr auto kRoom = FileCreation::Room::FromParent;
// Variable-record files keep an 11-byte header; key files are n keys of 25
// bytes, sized as n then 19.
constexpr FileShapeRules kShapes{false, 11, 0, 0, 0x19, true};

// Reads the big-endian identifier in the first two bytes, so 3F 00 gives 0x3F00. CreateFile has
// already made sure there are at least two bytes.
std::uint16_t Id(const Bytes& data)
{
    return std::uint16_t(data[0] << 8 | data[1]);
}

bool Reserved(std::uint16_t id)
{
    // These identifiers are refused for directories and elementary files; the MF must be 3F00
    // itself.
    return id == 0x3F00 || id == 0x3FFF || id == 0xFFFF;
}

Response Erase(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.P1P2() != 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (!apdu.data.empty()) {
        return Response::Status(sw::kWrongLength);
    }
    const CardFile* mf = session.Image().mf.get();
    // With no MF, or an MF still under construction, the erase needs no condition.
    if (mf && !mf->underConstruction && !session.Allows(mf->eraseAccess)) {
        return Response::Status(sw::kSecurityNotSatisfied);
    }
    CardErase::WholeCard(session);
    return Response::Ok();
}

// fid (2) [kind] size (2) create erase name: the MF has no kind byte.
std::unique_ptr<CardFile> NewDirectory(FileKind kind, const Bytes& data, std::size_t at)
{
    // Between the fields and the name there must be at least one name byte, and the name may hold
    // at most 16. For the MF (at 2), the data is therefore 7 to 22 bytes long.
    if (data.size() < at + 5 || data.size() > at + 4 + kMaxName) {
        return nullptr;
    }
    // The size is big-endian at `at`, so 01 00 reserves 256 bytes. A size of zero is refused.
    const std::size_t size = std::size_t(data[at] << 8 | data[at + 1]);
    if (size == 0) {
        return nullptr;
    }
    auto df = std::make_unique<CardFile>(kind, Id(data));
    df->space = size;
    df->createAccess = AccessCondition::FromLowHigh(data[at + 2]);
    df->eraseAccess = AccessCondition::FromLowHigh(data[at + 3]);
    df->dfName.assign(data.begin() + std::ptrdiff_t(at + 4), data.end());
    // The directory stays under construction, so creating inside it is free until FINISH.
    df->underConstruction = true;
    return df;
}

Response CreateMf(CardSession& session, const CommandApdu& apdu)
{
    auto mf = NewDirectory(FileKind::Mf, apdu.data, 2);
    if (!mf || mf->Id() != 0x3F00) {
        return Response::Status(sw::kWrongData);
    }
    return FileCreation::CreateMf(session, std::move(mf));
}

Response CreateDirectory(CardSession& session, CardFile& parent, const CommandApdu& apdu)
{
    // The kind byte is checked before NewDirectory reads the fields after it.
    if (apdu.data.size() < 3 || (apdu.data[2] != kDdfKind && apdu.data[2] != kDfKind)) {
        return Response::Status(sw::kWrongData);
    }
    auto df = NewDirectory(apdu.data[2] == kDdfKind ? FileKind::Ddf : FileKind::Df, apdu.data, 3);
    if (!df || Reserved(df->Id())) {
        return Response::Status(sw::kWrongData);
    }
    return FileCreation::Create(session, parent, std::move(df), kRoom);
}

Response CreateElementaryFile(CardSession& session, CardFile& parent, const CommandApdu& apdu)
{
    const Bytes& data = apdu.data;
    // The eight header bytes are checked first, because the type, size, conditions and SFI are all
    // read from them.
    if (data.size() < kEfData) {
        return Response::Status(sw::kWrongLength);
    }
    const std::uint8_t type = data[2];
    const bool resetInfo = type == ElementaryFiles::kResetInfo;
    const std::size_t size = std::size_t(data[3] << 8 | data[4]);
    // Only a reset-information file carries its content after the header; every other type must be
    // exactly 8 bytes long.
    const std::size_t expected = kEfData + (resetInfo ? ElementaryFiles::kResetInfoBytes : 0);
    if (data.size() != expected || Reserved(Id(data)) || data[7] > kMaxSfi) {
        return Response::Status(sw::kWrongData);
    }
    std::unique_ptr<CardFile> file;
    if (resetInfo) {
        if (size != ElementaryFiles::kResetInfoBytes) {
            return Response::Status(sw::kWrongData);
        }
        file = ElementaryFiles::ResetInformation(Id(data), Bytes(data.begin() + kEfData, data.end()));
        file->readAccess = AccessCondition::FromLowHigh(data[5]);
    } else if (type == ElementaryFiles::kPurse) {
        if (size != ElementaryFiles::kPurseBytes) {
            return Response::Status(sw::kWrongData);
        }
        file = ElementaryFiles::Purse(Id(data));
        file->readAccess = AccessCondition::FromLowHigh(data[5]);
    } else {
        // Make checks the type and size against this family's shapes, and a null result means the
        // pair was refused.
        file = ElementaryFiles::Make(Id(data), type, size, kShapes);
        if (!file) {
            return Response::Status(sw::kWrongData);
        }
        // A key file takes only an update condition, from byte 5. It returns early, so byte 6 is
        // ignored and no SFI is set.
        if (type == ElementaryFiles::kKeys) {
            file->updateAccess = AccessCondition::FromLowHigh(data[5]);
            return FileCreation::Create(session, parent, std::move(file), kRoom);
        }
        file->readAccess = AccessCondition::FromLowHigh(data[5]);
        file->updateAccess = AccessCondition::FromLowHigh(data[6]);
    }
    file->sfi = data[7];
    if (resetInfo) {
        // Reset information is created through its own path and not through FileCreation::Create.
        return ElementaryFiles::CreateResetInformation(session, parent, std::move(file), kRoom);
    }
    return FileCreation::Create(session, parent, std::move(file), kRoom);
}

Response Finish(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.data.size() != 2) {
        return Response::Status(sw::kWrongLength);
    }
    // FINISH must name the current directory, and P1 00 must go with the MF. For example,
    // finishing a DF with P1 00 answers file not found.
    CardFile* df = session.CurrentDf();
    const bool isMf = df && df->Kind() == FileKind::Mf;
    if (!df || df->Id() != Id(apdu.data) || isMf != (apdu.p1 == kMf)) {
        return Response::Status(sw::kFileNotFound);
    }
    // A second FINISH finds the flag already cleared and leaves the image unmarked.
    if (df->underConstruction) {
        df->underConstruction = false;
        session.MarkChanged();
    }
    return Response::Ok();
}

Response CreateFile(CardSession& session, const CommandApdu& apdu)
{
    // Only P1 00 to 02 with P2 00 or 01 are accepted, and an elementary file cannot be finished.
    if (apdu.p1 > kElementaryFile || (apdu.p2 != kCreate && apdu.p2 != kFinish) ||
        (apdu.p2 == kFinish && apdu.p1 == kElementaryFile)) {
        return Response::Status(sw::kWrongP1P2);
    }
    // Every form begins with a two-byte identifier, and none takes an Le.
    if (apdu.data.size() < 2 || apdu.le) {
        return Response::Status(sw::kWrongLength);
    }
    if (apdu.p2 == kFinish) {
        return Finish(session, apdu);
    }
    if (apdu.p1 == kMf) {
        return CreateMf(session, apdu);
    }
    // Directories and elementary files are created inside the current directory, so a session with
    // none is refused.
    CardFile* parent = session.CurrentDf();
    if (!parent) {
        return Response::Status(sw::kFileNotFound);
    }
    return apdu.p1 == kDirectory ? CreateDirectory(session, *parent, apdu)
                                 : CreateElementaryFile(session, *parent, apdu);
}

Response WriteKey(CardSession& session, const CommandApdu& apdu)
{
    // Key conditions arrive in the LH order used for every access condition in this family.
    return WriteKeyCommand::Run(session, apdu, WriteKeyCommand::Conditions::LowHigh);
}

}  // namespace

void MingwahCommands::AddTo(CommandTable& table)
{
    // All three commands are registered under class 80.
    table.Add(0x80, kErase, Erase);
    table.Add(0x80, kCreateFile, CreateFile);
    table.Add(0x80, kWriteKey, WriteKey);
}

}  // namespace sim
