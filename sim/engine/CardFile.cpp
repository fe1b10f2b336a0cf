/*
 * Implements a card's file tree. Each directory owns its children through unique pointers, and
 * each child keeps a raw pointer back to its parent. Every lookup walks the children in creation
 * order and returns the first match. Kind names map both ways through one shared table.
 */
#include "CardFile.h"

#include <array>
#include <utility>

namespace sim {

namespace {

// Each of the nine kinds appears once with a distinct name, so KindName and KindFromName invert
// each other.
constexpr std::array<std::pair<FileKind, std::string_view>, 9> kKindNames{{
    {FileKind::Mf, "MF"},
    {FileKind::Ddf, "DDF"},
    {FileKind::Df, "DF"},
    {FileKind::Binary, "binary"},
    {FileKind::LinearFixed, "linear"},
    {FileKind::Cyclic, "cyclic"},
    {FileKind::Variable, "variable"},
    {FileKind::Directory, "directory"},
    {FileKind::Keys, "keys"},
}};

}  // namespace

bool CardFile::IsDirectory() const
{
    return kind_ == FileKind::Mf || kind_ == FileKind::Ddf || kind_ == FileKind::Df;
}

bool CardFile::IsRecordFile() const
{
    return kind_ == FileKind::LinearFixed || kind_ == FileKind::Cyclic ||
           kind_ == FileKind::Variable || kind_ == FileKind::Directory;
}

std::string_view CardFile::KindName(FileKind kind)
{
    for (const auto& [known, name] : kKindNames) {
        if (known == kind) {
            return name;
        }
    }
    return "?";
}

std::optional<FileKind> CardFile::KindFromName(std::string_view name)
{
    for (const auto& [kind, known] : kKindNames) {
        if (known == name) {
            return kind;
        }
    }
    return std::nullopt;
}

CardFile& CardFile::Add(std::unique_ptr<CardFile> child)
{
    // The back pointer is set while the child is still reachable through the argument. The
    // returned reference stays valid while the directory keeps the child, because the vector holds
    // pointers rather than the files themselves.
    child->parent_ = this;
    children_.push_back(std::move(child));
    return *children_.back();
}

CardFile* CardFile::Child(std::uint16_t id) const
{
    for (const auto& child : children_) {
        if (child->id_ == id) {
            return child.get();
        }
    }
    return nullptr;
}

CardFile* CardFile::ChildBySfi(std::uint8_t sfi) const
{
    // SFI 0 means none, so it must not match the many files that hold 0.
    if (sfi == 0) {
        return nullptr;
    }
    for (const auto& child : children_) {
        if (!child->IsDirectory() && child->kind_ != FileKind::Keys && child->sfi == sfi) {
            return child.get();
        }
    }
    return nullptr;
}

CardFile* CardFile::KeyFile() const
{
    for (const auto& child : children_) {
        if (child->kind_ == FileKind::Keys) {
            return child.get();
        }
    }
    return nullptr;
}

CardFile* CardFile::FindByName(const Bytes& name)
{
    // The search is depth-first, checking this directory before its children. An empty dfName
    // never matches.
    if (IsDirectory() && !dfName.empty() && dfName == name) {
        return this;
    }
    for (const auto& child : children_) {
        if (CardFile* found = child->FindByName(name)) {
            return found;
        }
    }
    return nullptr;
}

bool CardFile::HasRoomFor(std::size_t length) const
{
    if (records.size() >= recordCount) {
        return false;
    }
    if (recordBytes == 0) {
        return true;
    }
    // Example: records of 10 and 5 bytes with overhead 2 use 19 bytes. A 6-byte record then needs
    // 19 + 6 + 2 = 27, so it fits only if recordBytes is at least 27.
    std::size_t used = 0;
    for (const Bytes& record : records) {
        used += record.size() + recordOverhead;
    }
    return used + length + recordOverhead <= recordBytes;
}

CardKey* CardFile::FindKey(KeyType type, std::uint8_t id)
{
    for (CardKey& key : keys) {
        if (key.type == type && key.id == id) {
            return &key;
        }
    }
    return nullptr;
}

}  // namespace sim
