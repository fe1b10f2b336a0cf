#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "AccessCondition.h"
#include "CardKey.h"
#include "CommandApdu.h"

namespace sim {

enum class FileKind {
    Mf,           // master file (3F00)
    Ddf,          // directory definition file
    Df,           // application directory (ADF)
    Binary,       // transparent EF
    LinearFixed,  // records of one length, all present from creation
    Cyclic,       // records of one length, newest first, oldest overwritten
    Variable,     // records of different lengths, added in order
    Directory,    // variable records holding application entries
    Keys,         // key file: keys and PINs, never read from outside
};

// One file of a card's file system: a directory with its children, or an
// elementary file with its contents and access conditions.
class CardFile {
public:
    CardFile(FileKind kind, std::uint16_t id) : kind_(kind), id_(id) {}
    CardFile(const CardFile&) = delete;
    CardFile& operator=(const CardFile&) = delete;

    FileKind Kind() const { return kind_; }
    std::uint16_t Id() const { return id_; }
    CardFile* Parent() const { return parent_; }

    bool IsDirectory() const;
    bool IsRecordFile() const;

    static std::string_view KindName(FileKind kind);
    static std::optional<FileKind> KindFromName(std::string_view name);

    // Directories: children in creation order.
    CardFile& Add(std::unique_ptr<CardFile> child);
    const std::vector<std::unique_ptr<CardFile>>& Children() const { return children_; }
    CardFile* Child(std::uint16_t id) const;
    // The elementary file with this short file identifier (1..30).
    CardFile* ChildBySfi(std::uint8_t sfi) const;
    // This directory's key file, if it has one.
    CardFile* KeyFile() const;
    // Removes every file below this directory.
    void ClearChildren() { children_.clear(); }
    // The directory named `name`, searched in this subtree.
    CardFile* FindByName(const Bytes& name);

    // Keys of a key file: the key of this type and identifier.
    CardKey* FindKey(KeyType type, std::uint8_t id);

    // Directory attributes.
    Bytes dfName;
    AccessCondition createAccess;  // creating files inside
    AccessCondition eraseAccess;   // erasing the directory's contents
    // Under construction (Mingwah cards until the finishing command):
    // files may be created in it at any security state.
    bool underConstruction = false;
    // Blocked by APPLICATION BLOCK: the directory and everything below it
    // answer 6A81 to every command but SELECT.
    bool blocked = false;

    // Attribute bytes of the card's operating system that the engine keeps
    // without acting on them (CRET: a directory's b1 to b5; an elementary
    // file's key identifier, fourth access byte and user-key flag).
    Bytes attributes;

    // Space in bytes: what a directory reserves for the files created in it
    // (0: not accounted), what an elementary file takes of its directory's.
    std::size_t space = 0;

    // Elementary-file attributes.
    std::uint8_t sfi = 0;          // 0 = none
    AccessCondition readAccess;
    AccessCondition updateAccess;

    // Binary file: its bytes (the size is data.size()).
    Bytes data;
    // Record files: capacity and record length (the maximum length for
    // variable and directory files), and the records present, record 1 first.
    std::size_t recordCount = 0;
    std::size_t recordSize = 0;
    std::vector<Bytes> records;
    // Variable and directory files: the most bytes their records may hold
    // together, counting `recordOverhead` bytes more for each record (0:
    // only record_count limits them).
    std::size_t recordBytes = 0;
    std::size_t recordOverhead = 0;
    // Whether one more record of this length fits a variable or directory file.
    bool HasRoomFor(std::size_t length) const;
    // Key file: capacity and keys.
    std::size_t keyCapacity = 0;
    std::vector<CardKey> keys;

private:
    FileKind kind_;
    std::uint16_t id_;
    CardFile* parent_ = nullptr;
    std::vector<std::unique_ptr<CardFile>> children_;
};

}  // namespace sim
