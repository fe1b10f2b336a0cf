/*
 * Converts card images to and from JSON. Writing walks the file tree recursively, giving hex text
 * for bytes and names for kinds and families, and leaving out optional fields that are zero, empty
 * or false. Reading walks the same shape back; each ImageNode carries a path such as "card
 * image/files/3F00/0015", so every ImageError names the place that failed. Reading validates as it
 * goes: ranges, sizes, duplicate identifiers, one key file per directory, nesting depth, and that
 * the tree starts at MF 3F00. Memory cards carry a memory object instead of a file tree.
 */
#include "CardImageJson.h"

#include <optional>
#include <set>

#include "text/HexText.h"

namespace sim {

using json = nlohmann::ordered_json;

namespace {

constexpr const char* kFormatName = "sicard-card";
// Longer byte strings are written as rows of this many bytes, to stay readable.
constexpr std::size_t kRowBytes = 32;
// Directories nest at most this deep below the MF (real cards allow two or three).
constexpr int kMaxDepth = 8;

std::string Hex(const Bytes& bytes)
{
    return HexText::FromBytes(bytes);
}

std::string Hex8(std::uint8_t value)
{
    return HexText::FromBytes(&value, 1);
}

// Big-endian: 0x3F00 is written as the byte 3F followed by 00.
std::string Hex16(std::uint16_t value)
{
    const std::uint8_t bytes[2] = {std::uint8_t(value >> 8), std::uint8_t(value & 0xFF)};
    return HexText::FromBytes(bytes, 2);
}

// Up to 32 bytes come out as one text. Longer strings come out as an array of 32-byte rows with a
// shorter last row; for example, 70 bytes give rows of 32, 32 and 6. HexBytes joins such rows back
// in order.
json HexRows(const Bytes& bytes)
{
    if (bytes.size() <= kRowBytes) {
        return Hex(bytes);
    }
    json rows = json::array();
    for (std::size_t at = 0; at < bytes.size(); at += kRowBytes) {
        const std::size_t count = std::min(kRowBytes, bytes.size() - at);
        rows.push_back(HexText::FromBytes(bytes.data() + at, count));
    }
    return rows;
}

// A node of the image being read, with its place in the image: every
// accessor names that place in its error.
class ImageNode {
public:
    // Keeps only a reference to the JSON value, so that value must outlive the node;
    // RecordsFromJson builds a local holder for each record for this reason.
    ImageNode(const json& node, std::string where) : node_(node), where_(std::move(where)) {}

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw ImageError(where_ + ": " + what);
    }

    // An explicit null counts as absent, so optional fields may be written as null. At still
    // returns the null, and the typed accessors then reject it.
    bool Has(const char* key) const { return node_.contains(key) && !node_.at(key).is_null(); }

    const json& At(const char* key) const
    {
        if (!node_.contains(key)) {
            Fail(std::string("missing \"") + key + "\"");
        }
        return node_.at(key);
    }

    std::string Text(const char* key) const
    {
        const json& value = At(key);
        if (!value.is_string()) {
            Fail(std::string("\"") + key + "\" must be a text");
        }
        return value.get<std::string>();
    }

    // Accepts one hex text or an array of hex-text rows, concatenated in order (the form HexRows
    // writes). When a length is given, the decoded size must match it exactly.
    Bytes HexBytes(const char* key, std::optional<std::size_t> length = std::nullopt) const
    {
        const json& value = At(key);
        std::string text;
        if (value.is_string()) {
            text = value.get<std::string>();
        } else if (value.is_array()) {
            for (const json& row : value) {
                if (!row.is_string()) {
                    Fail(std::string("\"") + key + "\" rows must be hex texts");
                }
                text += row.get<std::string>();
            }
        } else {
            Fail(std::string("\"") + key + "\" must be hex text");
        }
        auto bytes = HexText::ToBytes(text);
        if (!bytes) {
            Fail(std::string("\"") + key + "\" is not hex text");
        }
        if (length && bytes->size() != *length) {
            Fail(std::string("\"") + key + "\" must hold " + std::to_string(*length) + " bytes");
        }
        return *bytes;
    }

    // An absent or null key gives the fallback; a present one must decode to exactly one byte.
    std::uint8_t Byte(const char* key, std::uint8_t fallback) const
    {
        return Has(key) ? HexBytes(key, 1)[0] : fallback;
    }

    std::uint16_t Id(const char* key) const
    {
        const Bytes id = HexBytes(key, 2);
        // The two bytes are read big-endian, so "3F00" gives 0x3F00.
        return std::uint16_t((id[0] << 8) | id[1]);
    }

    bool Flag(const char* key) const
    {
        const json& value = At(key);
        if (!value.is_boolean()) {
            Fail(std::string("\"") + key + "\" must be true or false");
        }
        return value.get<bool>();
    }

    std::size_t Number(const char* key, std::size_t low, std::size_t high) const
    {
        const json& value = At(key);
        // The integer and sign checks come before the cast to size_t, so a negative value cannot
        // wrap to a huge number and slip past the bounds. Fractional numbers such as 3.5 are
        // refused.
        if (!value.is_number_integer() || value.get<long long>() < 0 ||
            std::size_t(value.get<long long>()) < low || std::size_t(value.get<long long>()) > high) {
            Fail(std::string("\"") + key + "\" must be a number from " + std::to_string(low) +
                 " to " + std::to_string(high));
        }
        return value.get<std::size_t>();
    }

    const std::string& Where() const { return where_; }

private:
    const json& node_;
    std::string where_;
};

// With maskKeys, the value becomes two asterisks per byte, the same length its hex text would
// have.
json KeyToJson(const CardKey& key, bool maskKeys)
{
    return json{
        {"type", std::string(CardKey::TypeCode(key.type))},
        {"id", Hex8(key.id)},
        {"version", Hex8(key.version)},
        {"algorithm", Hex8(key.algorithm)},
        {"usage", Hex8(key.usage.Value())},
        {"change", Hex8(key.change.Value())},
        {"next_state", key.nextState},
        {"tries", key.maxTries},
        {"tries_left", key.triesLeft},
        {"value", maskKeys ? std::string(key.value.size() * 2, '*') : Hex(key.value)},
    };
}

// Declared ahead because DirectoryToJson and FileToJson call each other while recursing through
// the tree.
json FileToJson(const CardFile& file, bool maskKeys);

void DirectoryToJson(const CardFile& directory, bool maskKeys, json& node)
{
    // The name, space and flags are written only when set. Create and erase are always written,
    // since FromJson would otherwise default them to free.
    if (!directory.dfName.empty()) {
        node["name"] = Hex(directory.dfName);
    }
    node["create"] = Hex8(directory.createAccess.Value());
    node["erase"] = Hex8(directory.eraseAccess.Value());
    if (directory.space != 0) {
        node["space"] = directory.space;
    }
    if (directory.underConstruction) {
        node["under_construction"] = true;
    }
    if (directory.blocked) {
        node["blocked"] = true;
    }
    json children = json::array();
    for (const auto& child : directory.Children()) {
        children.push_back(FileToJson(*child, maskKeys));
    }
    node["files"] = std::move(children);
}

// The content of an elementary file of each kind.
void ContentToJson(const CardFile& file, bool maskKeys, json& node)
{
    switch (file.Kind()) {
    case FileKind::Binary:
        node["data"] = HexRows(file.data);
        break;
    case FileKind::Keys: {
        node["capacity"] = file.keyCapacity;
        json keys = json::array();
        for (const CardKey& key : file.keys) {
            keys.push_back(KeyToJson(key, maskKeys));
        }
        node["keys"] = std::move(keys);
        break;
    }
    // Every kind other than binary and keys reaching this point is a record kind, so linear,
    // cyclic, variable and directory files share this layout. Directories never get here, because
    // FileToJson routes them elsewhere.
    default: {
        node["record_count"] = file.recordCount;
        node["record_size"] = file.recordSize;
        json records = json::array();
        for (const Bytes& record : file.records) {
            records.push_back(HexRows(record));
        }
        node["records"] = std::move(records);
        break;
    }
    }
}

void ElementaryToJson(const CardFile& file, bool maskKeys, json& node)
{
    if (file.sfi != 0) {
        node["sfi"] = Hex8(file.sfi);
    }
    node["read"] = Hex8(file.readAccess.Value());
    node["update"] = Hex8(file.updateAccess.Value());
    if (file.space != 0) {
        node["space"] = file.space;
    }
    if (file.recordBytes != 0) {
        node["record_bytes"] = file.recordBytes;
    }
    if (file.recordOverhead != 0) {
        node["record_overhead"] = file.recordOverhead;
    }
    ContentToJson(file, maskKeys, node);
}

json FileToJson(const CardFile& file, bool maskKeys)
{
    // Id and kind come first in every file object; ordered_json keeps insertion order, so they
    // lead in the output.
    json node{{"id", Hex16(file.Id())}, {"kind", std::string(CardFile::KindName(file.Kind()))}};
    if (!file.attributes.empty()) {
        node["attributes"] = Hex(file.attributes);
    }
    if (file.IsDirectory()) {
        DirectoryToJson(file, maskKeys, node);
    } else {
        ElementaryToJson(file, maskKeys, node);
    }
    return node;
}

// Type, id, next_state, tries, tries_left and value are required. Version and algorithm default to
// 0, usage to free and change to never.
CardKey KeyFromJson(const ImageNode& in)
{
    CardKey key;
    const std::string code = in.Text("type");
    auto type = CardKey::TypeFromCode(code);
    if (!type) {
        in.Fail("unknown key type");
    }
    key.type = *type;
    key.id = in.HexBytes("id", 1)[0];
    key.version = in.Byte("version", 0);
    key.algorithm = in.Byte("algorithm", 0);
    key.usage = AccessCondition(in.Byte("usage", AccessCondition::kFree));
    key.change = AccessCondition(in.Byte("change", AccessCondition::kNever));
    key.nextState = std::uint8_t(in.Number("next_state", 0, 15));
    key.maxTries = std::uint8_t(in.Number("tries", 0, 15));
    // Tries_left is bounded by the tries value just read, so tries 0 allows only tries_left 0.
    key.triesLeft = std::uint8_t(in.Number("tries_left", 0, key.maxTries));
    key.value = in.HexBytes("value");
    if (key.value.empty()) {
        in.Fail("a key needs a value");
    }
    return key;
}

void RecordsFromJson(const ImageNode& in, CardFile& file)
{
    // A record_count of 1 to 254 limits the list, which holds record 1 first.
    file.recordCount = in.Number("record_count", 1, 254);
    file.recordSize = in.Number("record_size", 1, 255);
    const json& records = in.At("records");
    if (!records.is_array() || records.size() > file.recordCount) {
        in.Fail("\"records\" must be a list of at most record_count records");
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Each record is wrapped in a one-key object so HexBytes can read it and name its
        // position, for example ".../0015 record 3".
        json holder{{"record", records[i]}};
        ImageNode record(holder, in.Where() + " record " + std::to_string(i + 1));
        Bytes bytes = record.HexBytes("record");
        const bool fixed = file.Kind() == FileKind::LinearFixed || file.Kind() == FileKind::Cyclic;
        // Linear and cyclic records must be exactly record_size bytes. Variable and directory
        // records hold 1 to record_size bytes.
        if (fixed ? bytes.size() != file.recordSize
                  : (bytes.empty() || bytes.size() > file.recordSize)) {
            record.Fail(fixed ? "must hold exactly record_size bytes"
                              : "must hold 1 to record_size bytes");
        }
        file.records.push_back(std::move(bytes));
    }
    // A linear file must have all its records present, while a cyclic file may hold fewer.
    if (file.Kind() == FileKind::LinearFixed && file.records.size() != file.recordCount) {
        in.Fail("a linear file holds all record_count records");
    }
}

// Declared ahead for the mutual recursion between files and their directories' children.
std::unique_ptr<CardFile> FileFromJson(const json& node, const std::string& parentWhere, int depth);

// A directory's files, each read in turn: no MF among them, no identifier
// twice, at most one key file, and no deeper than kMaxDepth.
void ChildrenFromJson(const ImageNode& in, CardFile& directory, int depth)
{
    const json& children = in.At("files");
    if (!children.is_array()) {
        in.Fail("\"files\" must be a list");
    }
    std::set<std::uint16_t> ids;
    bool keyFile = false;
    // Depth counts levels below the MF, which is 0. A directory at depth 8 may exist but must be
    // empty, so files sit at most 8 levels deep. This check runs before any child is read.
    if (depth >= kMaxDepth && !children.empty()) {
        in.Fail("directories nest at most " + std::to_string(kMaxDepth) + " deep");
    }
    for (const json& childNode : children) {
        // Each child, with its whole subtree, is read before the checks below, so an error deep
        // inside is reported ahead of a duplicate identifier at this level.
        auto child = FileFromJson(childNode, in.Where(), depth + 1);
        if (child->Kind() == FileKind::Mf) {
            in.Fail("the MF cannot lie inside a directory");
        }
        // Set insertion fails on a repeated identifier, whatever the files' kinds.
        if (!ids.insert(child->Id()).second) {
            in.Fail("two files with the identifier " + Hex16(child->Id()));
        }
        if (child->Kind() == FileKind::Keys) {
            if (keyFile) {
                in.Fail("a directory holds one key file");
            }
            keyFile = true;
        }
        // Add sets the child's parent pointer, so the tree read back has working Parent links.
        directory.Add(std::move(child));
    }
}

void DirectoryFromJson(const ImageNode& in, CardFile& directory, int depth)
{
    if (in.Has("name")) {
        directory.dfName = in.HexBytes("name");
        if (directory.dfName.size() > 16) {
            in.Fail("a DF name has at most 16 bytes");
        }
    }
    directory.createAccess = AccessCondition(in.Byte("create", AccessCondition::kFree));
    directory.eraseAccess = AccessCondition(in.Byte("erase", AccessCondition::kFree));
    // Space 0 and an absent space mean the same thing: not accounted.
    directory.space = in.Has("space") ? in.Number("space", 0, 0xFFFF) : 0;
    if (in.Has("under_construction")) {
        directory.underConstruction = in.Flag("under_construction");
    }
    if (in.Has("blocked")) {
        directory.blocked = in.Flag("blocked");
    }
    ChildrenFromJson(in, directory, depth);
}

void BinaryFromJson(const ImageNode& in, CardFile& file)
{
    file.data = in.HexBytes("data");
    if (file.data.size() > 0x7FFF) {
        in.Fail("a binary file holds at most 32767 bytes");
    }
}

void KeysFromJson(const ImageNode& in, CardFile& file)
{
    // The capacity also bounds the number of keys listed, so a list longer than the capacity is
    // refused.
    file.keyCapacity = in.Number("capacity", 1, 255);
    const json& keys = in.At("keys");
    if (!keys.is_array() || keys.size() > file.keyCapacity) {
        in.Fail("\"keys\" must be a list of at most capacity keys");
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        CardKey key = KeyFromJson(ImageNode(keys[i], in.Where() + " key " + std::to_string(i + 1)));
        // Duplicates are judged by type and id together: a PIN and an EXK may both use id 01.
        // FindKey searches only the keys already added.
        if (file.FindKey(key.type, key.id)) {
            in.Fail("two " + std::string(CardKey::TypeCode(key.type)) + " keys with the id " +
                    Hex8(key.id));
        }
        file.keys.push_back(std::move(key));
    }
}

// An elementary file: its identifier for short reads, access conditions
// and sizes, then the content of its kind.
void ElementaryFromJson(const ImageNode& in, CardFile& file)
{
    // A files list on an elementary file is refused rather than silently ignored.
    if (in.Has("files")) {
        in.Fail("only directories hold files");
    }
    file.sfi = in.Byte("sfi", 0);
    // Absent or 0 means no short identifier. Values 1 to 30 are usable, and 31 and above fail.
    if (file.sfi > 30) {
        in.Fail("a short file identifier lies between 1 and 30");
    }
    file.readAccess = AccessCondition(in.Byte("read", AccessCondition::kFree));
    file.updateAccess = AccessCondition(in.Byte("update", AccessCondition::kFree));
    file.space = in.Has("space") ? in.Number("space", 0, 0xFFFF) : 0;
    file.recordBytes = in.Has("record_bytes") ? in.Number("record_bytes", 0, 0xFFFF) : 0;
    file.recordOverhead = in.Has("record_overhead") ? in.Number("record_overhead", 0, 0xFF) : 0;
    switch (file.Kind()) {
    case FileKind::Binary:
        BinaryFromJson(in, file);
        break;
    case FileKind::Keys:
        KeysFromJson(in, file);
        break;
    default:
        RecordsFromJson(in, file);
        break;
    }
}

// A file of any kind, named in errors by its path of identifiers.
std::unique_ptr<CardFile> FileFromJson(const json& node, const std::string& parentWhere, int depth)
{
    if (!node.is_object()) {
        throw ImageError(parentWhere + ": a file must be an object");
    }
    // The id is read first with the parent's path, so an error in the id itself points at the
    // parent. Every later error names the path extended with this id, for example "card
    // image/files/3F00".
    ImageNode probe(node, parentWhere);
    const std::uint16_t id = probe.Id("id");
    const ImageNode in(node, parentWhere + "/" + Hex16(id));
    const std::string kindName = in.Text("kind");
    auto kind = CardFile::KindFromName(kindName);
    if (!kind) {
        in.Fail("unknown kind");
    }
    auto file = std::make_unique<CardFile>(*kind, id);
    if (in.Has("attributes")) {
        file->attributes = in.HexBytes("attributes");
        if (file->attributes.size() > 16) {
            in.Fail("at most 16 attribute bytes");
        }
    }
    // MF, DDF and DF take the directory path. An MF below the root is refused by ChildrenFromJson
    // after it has been read.
    if (file->IsDirectory()) {
        DirectoryFromJson(in, *file, depth);
    } else {
        ElementaryFromJson(in, *file);
    }
    return file;
}

}  // namespace

// Format and version lead the document so FromJson can reject a foreign or unsupported document
// first. Memory cards get only the memory object; other cards get files and, when present, the
// initial key.
json CardImageJson::ToJson(const CardImage& image, bool maskKeys)
{
    json out{
        {"format", kFormatName},
        {"version", kFormatVersion},
        {"family", std::string(CardFamilies::Name(image.family))},
    };
    if (!image.serial.empty()) {
        out["serial"] = image.serial;
    }
    out["atr"] = Hex(image.atr);
    if (image.family == CardFamily::Memory) {
        out["memory"] = json{
            {"code", Hex(image.memory.code)},
            {"tries_left", image.memory.triesLeft},
            {"data", HexRows(image.memory.data)},
        };
    } else {
        // A blank card with no MF is written as null. Has treats null as absent, so FromJson reads
        // it back as blank.
        out["files"] = image.mf ? FileToJson(*image.mf, maskKeys) : json(nullptr);
        if (!image.initialKey.empty()) {
            out["initial_key"] = maskKeys ? std::string(image.initialKey.size() * 2, '*')
                                          : Hex(image.initialKey);
        }
    }
    return out;
}

CardImage CardImageJson::FromJson(const json& document)
{
    if (!document.is_object()) {
        throw ImageError("card image: not a JSON object");
    }
    const ImageNode in(document, "card image");
    if (in.Text("format") != kFormatName) {
        in.Fail("\"format\" must be \"" + std::string(kFormatName) + "\"");
    }
    // The range 1 to 1000 is checked first, giving a malformed version a range error; any in-range
    // version other than kFormatVersion is then refused.
    if (in.Number("version", 1, 1000) != std::size_t(kFormatVersion)) {
        in.Fail("this version is not supported (this program reads version " +
                std::to_string(kFormatVersion) + ")");
    }
    CardImage image;
    const std::string familyName = in.Text("family");
    auto family = CardFamilies::FromName(familyName);
    if (!family) {
        in.Fail("unknown family");
    }
    image.family = *family;
    if (in.Has("serial")) {
        image.serial = in.Text("serial");
    }
    image.atr = in.HexBytes("atr");
    // The answer to reset must hold 1 to 33 bytes.
    if (image.atr.empty() || image.atr.size() > 33) {
        in.Fail("an answer to reset has 1 to 33 bytes");
    }
    // Memory cards return here, so files or initial_key in their document are not read.
    if (image.family == CardFamily::Memory) {
        const ImageNode memory(in.At("memory"), "card image/memory");
        image.memory.code = memory.HexBytes("code", 2);
        image.memory.triesLeft =
            std::uint8_t(memory.Number("tries_left", 0, MemoryArea::kMaxTries));
        image.memory.data = memory.HexBytes("data");
        if (image.memory.data.empty() || image.memory.data.size() > 0x10000) {
            memory.Fail("\"data\" holds 1 to 65536 bytes");
        }
        return image;
    }
    if (in.Has("initial_key")) {
        image.initialKey = in.HexBytes("initial_key", 16);
    }
    if (in.Has("files")) {
        image.mf = FileFromJson(in.At("files"), "card image/files", 0);
        // The root must be an MF with id 3F00, and ChildrenFromJson keeps MFs out of every lower
        // level.
        if (image.mf->Kind() != FileKind::Mf || image.mf->Id() != 0x3F00) {
            in.Fail("the file tree starts with the MF 3F00");
        }
    }
    return image;
}

}  // namespace sim
