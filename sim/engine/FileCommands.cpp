/*
 * Handles SELECT and the binary and record read and write commands on the session's current
 * directory and file. SELECT moves the current directory or current file; the other commands reach
 * their file through TargetFile, which takes the current file for SFI 0 or finds the SFI among the
 * current directory's children and makes that file current. Each command then checks file kind,
 * access through session.Allows, and offset or record size, in that order, and marks the image
 * changed after a write.
 */
#include "FileCommands.h"

#include <algorithm>

namespace sim {

namespace {

constexpr std::uint8_t kSelect = 0xA4;
constexpr std::uint8_t kReadBinary = 0xB0;
constexpr std::uint8_t kUpdateBinary = 0xD6;
constexpr std::uint8_t kReadRecord = 0xB2;
constexpr std::uint8_t kUpdateRecord = 0xDC;
constexpr std::uint8_t kAppendRecord = 0xE2;

// The answer to selecting a directory: an FCI template with the DF name,
// or the file identifier when the directory has no name.
Bytes DirectoryFci(const CardFile& df)
{
    Bytes inner;
    if (!df.dfName.empty()) {
        // Example: a 5-byte DF name gives 6F 07 84 05 followed by the name.
        inner.push_back(0x84);
        inner.push_back(std::uint8_t(df.dfName.size()));
        inner.insert(inner.end(), df.dfName.begin(), df.dfName.end());
    } else {
        // Example: an unnamed DF 3F00 gives 6F 04 83 02 3F 00.
        inner = {0x83, 0x02, std::uint8_t(df.Id() >> 8), std::uint8_t(df.Id() & 0xFF)};
    }
    Bytes fci{0x6F, std::uint8_t(inner.size())};
    fci.insert(fci.end(), inner.begin(), inner.end());
    return fci;
}

Response Selected(CardSession& session, CardFile* file, bool answerFci)
{
    if (file->IsDirectory()) {
        session.SelectDf(file);
        return Response::Ok(answerFci ? DirectoryFci(*file) : Bytes{});
    }
    // An elementary file answers no FCI even when P2 asks for one.
    session.SelectEf(file);
    return Response::Ok();
}

// The file a file identifier names from the current directory: the MF, a
// child (key files are not selectable), the directory itself or its parent.
CardFile* FileById(CardSession& session, std::uint16_t id)
{
    CardFile* mf = session.Image().mf.get();
    if (!mf) {
        return nullptr;
    }
    // 3F00 names the MF from any directory and is checked before the current directory's children.
    if (id == 0x3F00) {
        return mf;
    }
    CardFile* df = session.CurrentDf();
    if (!df) {
        return nullptr;
    }
    // When identifiers repeat, a child wins over the directory itself and its parent; a key file
    // with the identifier is passed over and the search goes on.
    if (CardFile* child = df->Child(id); child && child->Kind() != FileKind::Keys) {
        return child;
    }
    if (df->Id() == id) {
        return df;
    }
    if (df->Parent() && df->Parent()->Id() == id) {
        return df->Parent();
    }
    return nullptr;
}

Response Select(CardSession& session, const CommandApdu& apdu)
{
    // P2 00 asks for the FCI of a selected directory, 0C for none.
    if (apdu.p2 != 0x00 && apdu.p2 != 0x0C) {
        return Response::Status(sw::kWrongP1P2);
    }
    const bool answerFci = apdu.p2 == 0x00;
    if (apdu.p1 == 0x00) {
        if (apdu.data.empty()) {
            // No identifier: the MF.
            CardFile* mf = session.Image().mf.get();
            return mf ? Selected(session, mf, answerFci) : Response::Status(sw::kFileNotFound);
        }
        if (apdu.data.size() != 2) {
            return Response::Status(sw::kWrongLength);
        }
        CardFile* file = FileById(session, std::uint16_t((apdu.data[0] << 8) | apdu.data[1]));
        return file ? Selected(session, file, answerFci) : Response::Status(sw::kFileNotFound);
    }
    if (apdu.p1 == 0x04) {
        // By DF name: 1 to 16 bytes, searched from the MF whatever the current directory.
        if (apdu.data.empty() || apdu.data.size() > 16) {
            return Response::Status(sw::kWrongLength);
        }
        CardFile* mf = session.Image().mf.get();
        CardFile* df = mf ? mf->FindByName(apdu.data) : nullptr;
        return df ? Selected(session, df, answerFci) : Response::Status(sw::kFileNotFound);
    }
    return Response::Status(sw::kWrongP1P2);
}

// The elementary file a command addresses by short file identifier (which
// then becomes the current file) or, with SFI 0, the current file.
struct Target {
    CardFile* file = nullptr;
    std::uint16_t status = sw::kOk;
};

Target TargetFile(CardSession& session, std::uint8_t sfi)
{
    if (sfi == 0) {
        CardFile* ef = session.CurrentEf();
        return ef ? Target{ef} : Target{nullptr, sw::kNoCurrentEf};
    }
    CardFile* df = session.CurrentDf();
    CardFile* ef = df ? df->ChildBySfi(sfi) : nullptr;
    if (!ef) {
        return {nullptr, sw::kFileNotFound};
    }
    // The file becomes current here, before the caller checks its kind or access, so it stays
    // current even when the command is then refused.
    session.SelectEf(ef);
    return {ef};
}

// READ / UPDATE BINARY: P1 bit 8 set gives SFI (P1 low bits) and offset P2,
// otherwise P1 P2 is a 15-bit offset into the current file.
Target BinaryTarget(CardSession& session, const CommandApdu& apdu, std::size_t& offset)
{
    // Example: P1 81, P2 10 addresses SFI 1 at offset 16; P1 01, P2 10 addresses the current file
    // at offset 0110 (272).
    if (apdu.p1 & 0x80) {
        // Bits 7 and 6 must be clear beside bit 8, leaving bits 5 to 1 for the SFI.
        if (apdu.p1 & 0x60) {
            return {nullptr, sw::kWrongP1P2};
        }
        offset = apdu.p2;
        return TargetFile(session, apdu.p1 & 0x1F);
    }
    offset = apdu.P1P2();
    return TargetFile(session, 0);
}

Response ReadBinary(CardSession& session, const CommandApdu& apdu)
{
    if (!apdu.le || !apdu.data.empty()) {
        return Response::Status(sw::kWrongLength);
    }
    std::size_t offset = 0;
    const Target target = BinaryTarget(session, apdu, offset);
    if (!target.file) {
        return Response::Status(target.status);
    }
    const CardFile& file = *target.file;
    if (file.Kind() != FileKind::Binary) {
        return Response::Status(sw::kIncompatibleFile);
    }
    if (!session.Allows(file.readAccess)) {
        return Response::Status(sw::kSecurityNotSatisfied);
    }
    // An offset at or past the end is refused whatever the length.
    if (offset >= file.data.size()) {
        return Response::Status(sw::kOffsetOutside);
    }
    const std::size_t available = file.data.size() - offset;
    std::size_t count = *apdu.le;
    // Example: a 10-byte file read at offset 4 gives 6 bytes for Le 00 and a wrong length for Le
    // 8.
    if (count == 256) {
        count = std::min<std::size_t>(available, 256);  // Le = 00: up to the end
    } else if (count > available) {
        return Response::Status(sw::kWrongLength);
    }
    const auto begin = file.data.begin() + std::ptrdiff_t(offset);
    return Response::Ok(Bytes(begin, begin + std::ptrdiff_t(count)));
}

Response UpdateBinary(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.data.empty()) {
        return Response::Status(sw::kWrongLength);
    }
    std::size_t offset = 0;
    const Target target = BinaryTarget(session, apdu, offset);
    if (!target.file) {
        return Response::Status(target.status);
    }
    CardFile& file = *target.file;
    if (file.Kind() != FileKind::Binary) {
        return Response::Status(sw::kIncompatibleFile);
    }
    if (!session.Allows(file.updateAccess)) {
        return Response::Status(sw::kSecurityNotSatisfied);
    }
    if (offset >= file.data.size()) {
        return Response::Status(sw::kOffsetOutside);
    }
    // The whole data must fit from the offset, or nothing is written; a 10-byte file at offset 8
    // takes at most 2 bytes.
    if (apdu.data.size() > file.data.size() - offset) {
        return Response::Status(sw::kWrongLength);
    }
    std::copy(apdu.data.begin(), apdu.data.end(), file.data.begin() + std::ptrdiff_t(offset));
    session.MarkChanged();
    return Response::Ok();
}

// Record commands: P2 = SFI << 3 | mode; modes other than 4 (the record
// number in P1) are not supported.
Target RecordTarget(CardSession& session, const CommandApdu& apdu, std::uint8_t mode)
{
    // Example: P2 0C is SFI 1 with mode 4; APPEND RECORD passes mode 0, so its P2 is just the SFI
    // shifted left by 3.
    if ((apdu.p2 & 0x07) != mode) {
        return {nullptr, sw::kWrongP1P2};
    }
    Target target = TargetFile(session, apdu.p2 >> 3);
    // A missing file keeps its own status; only a found file of another kind gives the
    // incompatible-file status.
    if (target.file && !target.file->IsRecordFile()) {
        return {nullptr, sw::kIncompatibleFile};
    }
    return target;
}

bool FixedRecords(const CardFile& file)
{
    return file.Kind() == FileKind::LinearFixed || file.Kind() == FileKind::Cyclic;
}

bool RecordFits(const CardFile& file, const Bytes& record)
{
    // Linear and cyclic records must match the record size exactly; variable records take 1 byte
    // up to that size.
    return FixedRecords(file) ? record.size() == file.recordSize
                              : !record.empty() && record.size() <= file.recordSize;
}

// The record file UPDATE or APPEND RECORD writes to: found, open to update
// in this session and able to hold the record; otherwise the status that
// refuses the write.
Target RecordWriteTarget(CardSession& session, const CommandApdu& apdu, std::uint8_t mode)
{
    const Target target = RecordTarget(session, apdu, mode);
    if (!target.file) {
        return target;
    }
    // The first failure of found, update access and record size, in that order, decides the
    // status.
    if (!session.Allows(target.file->updateAccess)) {
        return {nullptr, sw::kSecurityNotSatisfied};
    }
    if (!RecordFits(*target.file, apdu.data)) {
        return {nullptr, sw::kWrongLength};
    }
    return target;
}

Response ReadRecord(CardSession& session, const CommandApdu& apdu)
{
    if (!apdu.le || !apdu.data.empty()) {
        return Response::Status(sw::kWrongLength);
    }
    // Records are numbered from 1; record 0 is refused since the index below is P1 minus 1.
    if (apdu.p1 == 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    const Target target = RecordTarget(session, apdu, 0x04);
    if (!target.file) {
        return Response::Status(target.status);
    }
    const CardFile& file = *target.file;
    if (!session.Allows(file.readAccess)) {
        return Response::Status(sw::kSecurityNotSatisfied);
    }
    // P1 past the last stored record, not past the file's capacity, gives record not found.
    if (apdu.p1 > file.records.size()) {
        return Response::Status(sw::kRecordNotFound);
    }
    const Bytes& record = file.records[apdu.p1 - 1];
    std::size_t count = *apdu.le;
    // A shorter Le returns the first Le bytes of the record; a longer one is refused.
    if (count == 256) {
        count = record.size();  // Le = 00: the whole record
    } else if (count > record.size()) {
        return Response::Status(sw::kWrongLength);
    }
    return Response::Ok(Bytes(record.begin(), record.begin() + std::ptrdiff_t(count)));
}

Response UpdateRecord(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.p1 == 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    const Target target = RecordWriteTarget(session, apdu, 0x04);
    if (!target.file) {
        return Response::Status(target.status);
    }
    CardFile& file = *target.file;
    const std::size_t number = apdu.p1;
    // An existing record is replaced whole; for fixed records RecordFits has already made the
    // sizes equal.
    if (number <= file.records.size()) {
        file.records[number - 1] = apdu.data;
    } else if (!FixedRecords(file) && number == file.records.size() + 1) {
        // Variable files grow by writing the record after the last one.
        if (!file.HasRoomFor(apdu.data.size())) {
            return Response::Status(sw::kNotEnoughSpace);
        }
        file.records.push_back(apdu.data);
    } else {
        // Any other number, including one past the end of a linear or cyclic file, finds no
        // record.
        return Response::Status(sw::kRecordNotFound);
    }
    session.MarkChanged();
    return Response::Ok();
}

Response AppendRecord(CardSession& session, const CommandApdu& apdu)
{
    // APPEND RECORD carries no record number.
    if (apdu.p1 != 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    const Target target = RecordWriteTarget(session, apdu, 0x00);
    if (!target.file) {
        return Response::Status(target.status);
    }
    CardFile& file = *target.file;
    switch (file.Kind()) {
    case FileKind::Cyclic:
        // The newest record is record 1; the oldest drops out when full.
        file.records.insert(file.records.begin(), apdu.data);
        // Example: with a record count of 3 and records A B C, appending D gives D A B.
        if (file.records.size() > file.recordCount) {
            file.records.pop_back();
        }
        break;
    case FileKind::Variable:
    case FileKind::Directory:
        // Variable files and directories grow only while HasRoomFor accepts the record.
        if (!file.HasRoomFor(apdu.data.size())) {
            return Response::Status(sw::kNotEnoughSpace);
        }
        file.records.push_back(apdu.data);
        break;
    default:
        // Linear files hold all their records from creation.
        return Response::Status(sw::kNotEnoughSpace);
    }
    session.MarkChanged();
    return Response::Ok();
}

}  // namespace

void FileCommands::AddTo(CommandTable& table)
{
    // Every command is registered under class byte 00.
    table.Add(0x00, kSelect, Select);
    table.Add(0x00, kReadBinary, ReadBinary);
    table.Add(0x00, kUpdateBinary, UpdateBinary);
    table.Add(0x00, kReadRecord, ReadRecord);
    table.Add(0x00, kUpdateRecord, UpdateRecord);
    table.Add(0x00, kAppendRecord, AppendRecord);
}

}  // namespace sim
