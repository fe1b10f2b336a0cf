/*
 * Builds a KeySet from a JSON file using nlohmann::json. Fields are checked in a fixed order and
 * loading stops at the first bad one, with its reason written through the optional error pointer.
 * The helpers return false through Fail, so callers chain them with || and return at once.
 * DefaultPath chooses which file LoadDefault reads; Find and FindUsage scan the master keys in
 * file order.
 */
#include "KeySet.h"

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "text/HexText.h"

namespace keyset {
namespace {

using nlohmann::json;

constexpr const char* kFormat = "sicard-keyset";

// Returns false so that a check can fail with a single return Fail(...); the reason is stored only
// when the caller passed somewhere to put it.
bool Fail(std::string* error, const std::string& reason)
{
    if (error != nullptr)
        *error = reason;
    return false;
}

bool FileExists(const std::string& path)
{
    struct stat info {};
    // Only a regular file counts, so a directory at the installed path falls through to the
    // source-tree copy.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A string field of `node`; false (with the reason) when it is absent or not a string.
bool Text(const json& node, const char* field, const std::string& where, std::string& out,
          std::string* error)
{
    const auto found = node.find(field);
    if (found == node.end() || !found->is_string())
        return Fail(error, where + ": \"" + field + "\" is missing or not a string");
    out = found->get<std::string>();
    return true;
}

// 16 bytes written as 32 hex digits; text that is not hex and text of any other length are refused
// alike.
bool Key16(const std::string& text, const std::string& where, Bytes& out, std::string* error)
{
    const auto bytes = HexText::ToBytes(text);
    if (!bytes || bytes->size() != 16)
        return Fail(error, where + ": a key is 32 hex digits");
    out = *bytes;
    return true;
}

bool ReadMasterKey(const json& node, std::size_t position, MasterKey& key, std::string* error)
{
    const std::string where = "masterKeys[" + std::to_string(position) + "]";
    if (!node.is_object())
        return Fail(error, where + ": not an object");
    std::string index;
    std::string value;
    // Usage is written straight into the key before value is checked; a failure later discards the
    // whole key set anyway.
    if (!Text(node, "index", where, index, error) || !Text(node, "usage", where, key.usage, error) ||
        !Text(node, "value", where, value, error))
        return false;
    const auto indexBytes = HexText::ToBytes(index);
    if (!indexBytes || indexBytes->size() != 2)
        return Fail(error, where + ": the index is 4 hex digits");
    // Big-endian, so the text 0102 gives index 0x0102.
    key.index = static_cast<std::uint16_t>((*indexBytes)[0] << 8 | (*indexBytes)[1]);
    // Only a minimum length is enforced; the usage text itself is not checked against any list of
    // codes.
    if (key.usage.size() < 2)
        return Fail(error, where + ": the usage is a key-type code such as DLK");
    if (!Key16(value, where, key.value, error))
        return false;
    // Every other string field is kept in attributes and non-string fields are skipped; a name
    // field is also copied into key.name and stays in attributes as well.
    for (const auto& [field, content] : node.items())
        if (field != "index" && field != "usage" && field != "value" && content.is_string())
            key.attributes[field] = content.get<std::string>();
    if (const auto name = key.attributes.find("name"); name != key.attributes.end())
        key.name = name->second;
    return true;
}

bool ReadIks(const json& root, KeySet& set, std::string* error)
{
    const auto ik = root.find("ik");
    if (ik == root.end() || !ik->is_object())
        return Fail(error, "\"ik\" is missing or not an object");
    std::string current;
    if (!Text(*ik, "current", "ik", current, error))
        return false;
    const auto keys = ik->find("keys");
    if (keys == ik->end() || !keys->is_object() || keys->empty())
        return Fail(error, "ik: \"keys\" is missing or empty");
    // Each index must be a single character, which becomes the map key; set.iks[index[0]] creates
    // the entry before Key16 checks its value, but a bad value fails the whole load.
    for (const auto& [index, value] : keys->items()) {
        if (index.size() != 1 || !value.is_string())
            return Fail(error, "ik.keys: an IK index is one character, its value 32 hex digits");
        if (!Key16(value.get<std::string>(), "ik.keys." + index, set.iks[index[0]], error))
            return false;
    }
    // Checked only after every key is read, so current may name a key that comes later in the
    // object.
    if (current.size() != 1 || set.iks.count(current[0]) == 0)
        return Fail(error, "ik.current names no IK of ik.keys");
    set.currentIk = current[0];
    return true;
}

}  // namespace

std::optional<KeySet> KeySet::Load(const std::string& path, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        Fail(error, path + ": cannot be opened");
        return std::nullopt;
    }
    // Parsing with exceptions off yields a discarded value on a syntax error instead of throwing.
    const json root = json::parse(in, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Fail(error, path + ": not a JSON object");
        return std::nullopt;
    }
    // A missing format field reads as the empty string and so counts as the wrong format.
    if (root.value("format", std::string()) != kFormat) {
        Fail(error, path + ": not a key set (format \"" + std::string(kFormat) + "\")");
        return std::nullopt;
    }

    KeySet set;
    if (!Text(root, "linkKey", "key set", set.linkKey, error) ||
        !Text(root, "aCardCode", "key set", set.aCardCode, error) || !ReadIks(root, set, error))
        return std::nullopt;
    // Lengths are in characters, not hex digits: the link key's 16 characters are themselves the
    // key bytes.
    if (set.linkKey.size() != 16) {
        Fail(error, "linkKey: 16 characters");
        return std::nullopt;
    }
    if (set.aCardCode.size() != 8) {
        Fail(error, "aCardCode: 8 characters");
        return std::nullopt;
    }
    // An empty array is accepted and gives a set with no master keys.
    const auto keys = root.find("masterKeys");
    if (keys == root.end() || !keys->is_array()) {
        Fail(error, "\"masterKeys\" is missing or not an array");
        return std::nullopt;
    }
    for (std::size_t i = 0; i < keys->size(); ++i) {
        MasterKey key;
        if (!ReadMasterKey((*keys)[i], i, key, error))
            return std::nullopt;
        // Each key is compared with those already read, so the second entry carrying an index is
        // the one reported, with the index shown as 4 hex digits.
        if (set.Find(key.index) != nullptr) {
            Fail(error, "masterKeys: index " + HexText::FromBytes(
                                                   std::vector<std::uint8_t>{
                                                       std::uint8_t(key.index >> 8),
                                                       std::uint8_t(key.index & 0xFF)}) +
                            " appears twice");
            return std::nullopt;
        }
        set.masterKeys.push_back(std::move(key));
    }
    return set;
}

std::string KeySet::DefaultPath()
{
    // An empty variable is treated as unset.
    if (const char* path = std::getenv("SICARD_KEYSET"); path != nullptr && *path != '\0')
        return path;
    if (FileExists(SICARD_KEYSET_INSTALLED))
        return SICARD_KEYSET_INSTALLED;
    return SICARD_KEYSET_SOURCE;
}

std::optional<KeySet> KeySet::LoadDefault(std::string* error)
{
    return Load(DefaultPath(), error);
}

// Linear scan; Load refuses duplicate indexes, so at most one key can match.
const MasterKey* KeySet::Find(std::uint16_t index) const
{
    for (const MasterKey& key : masterKeys)
        if (key.index == index)
            return &key;
    return nullptr;
}

const MasterKey* KeySet::FindUsage(const std::string& usage) const
{
    for (const MasterKey& key : masterKeys)
        if (key.usage == usage)
            return &key;
    return nullptr;
}

const Bytes* KeySet::Ik(char index) const
{
    const auto found = iks.find(index);
    return found == iks.end() ? nullptr : &found->second;
}

}  // namespace keyset
