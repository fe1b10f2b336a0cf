/*
 * Checks and performs file creation: Conflicts rejects a clashing identifier, key file, SFI or DF
 * name, Takes and Used measure a directory's room under the family's Room rule, and
 * ReservedByDirectories totals the card-wide space FromCard directories draw on. Create runs Check
 * first and only then adds and selects the file.
 */
#include "FileCreation.h"

namespace sim {

namespace {

bool Conflicts(const CardFile& parent, const CardFile& file, CardFile* mf)
{
    // A new file may share its identifier with neither a sibling nor its directory.
    if (parent.Child(file.Id()) || file.Id() == parent.Id()) {
        return true;
    }
    if (file.Kind() == FileKind::Keys && parent.KeyFile()) {
        return true;
    }
    // SFI 0 means no SFI, so only nonzero SFIs of elementary files must be unique in the
    // directory.
    if (!file.IsDirectory() && file.sfi != 0 && parent.ChildBySfi(file.sfi)) {
        return true;
    }
    // DF names are unique across the card, searched from the MF; with no MF no name is checked.
    if (file.IsDirectory() && !file.dfName.empty() && mf) {
        return mf->FindByName(file.dfName) != nullptr;
    }
    return false;
}

// What one file takes of its directory's room.
std::size_t Takes(const CardFile& file, FileCreation::Room rule)
{
    switch (rule) {
    case FileCreation::Room::FileCount:
        return 1;
    case FileCreation::Room::FromCard:
        // Under FromCard a directory takes nothing of its parent; its space counts against
        // kCardMemory.
        return file.IsDirectory() ? 0 : file.space;
    default:
        return file.space;
    }
}

}  // namespace

std::size_t FileCreation::Used(const CardFile& directory, Room rule)
{
    std::size_t used = 0;
    for (const auto& child : directory.Children()) {
        used += Takes(*child, rule);
    }
    return used;
}

std::size_t FileCreation::ReservedByDirectories(const CardFile& mf)
{
    // Adds the MF's own space and, recursively, every directory's below it; elementary files add
    // nothing.
    std::size_t reserved = mf.space;
    for (const auto& child : mf.Children()) {
        if (child->IsDirectory()) {
            reserved += ReservedByDirectories(*child);
        }
    }
    return reserved;
}

std::uint16_t FileCreation::Check(CardSession& session, const CardFile& parent,
                                  const CardFile& file, Room rule)
{
    if (!parent.underConstruction && !session.Allows(parent.createAccess)) {
        return sw::kSecurityNotSatisfied;
    }
    CardFile* mf = session.Image().mf.get();
    if (Conflicts(parent, file, mf)) {
        return sw::kFileExists;
    }
    // Example: MF space 4000, a DF of 8000 and a new DF of 5000 total 11000, past 10000, so 6A84;
    // the parent's room is not checked here.
    if (file.IsDirectory() && rule == Room::FromCard) {
        return (mf ? ReservedByDirectories(*mf) : 0) + file.space > kCardMemory
                   ? sw::kNotEnoughSpace
                   : sw::kOk;
    }
    // A directory space of 0 sets no limit.
    if (parent.space != 0 && Used(parent, rule) + Takes(file, rule) > parent.space) {
        return sw::kNotEnoughSpace;
    }
    return sw::kOk;
}

Response FileCreation::Create(CardSession& session, CardFile& parent,
                              std::unique_ptr<CardFile> file, Room rule)
{
    if (const std::uint16_t status = Check(session, parent, *file, rule); status != sw::kOk) {
        return Response::Status(status);
    }
    CardFile& added = parent.Add(std::move(file));
    session.MarkChanged();
    if (added.IsDirectory()) {
        session.SelectDf(&added);
    } else if (added.Kind() != FileKind::Keys) {
        session.SelectEf(&added);
    }
    return Response::Ok();
}

Response FileCreation::CreateMf(CardSession& session, std::unique_ptr<CardFile> mf)
{
    if (session.Image().mf) {
        return Response::Status(sw::kFileExists);
    }
    session.Image().mf = std::move(mf);
    session.MarkChanged();
    session.SelectDf(session.Image().mf.get());
    return Response::Ok();
}

}  // namespace sim
