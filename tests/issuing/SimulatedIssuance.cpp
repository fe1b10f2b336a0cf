/*
 * Drives a simulated card for the issuance tests. Card setup and inspection run the SimTool
 * command line on the port's user-card file, and the issuance calls look up exported functions in
 * host_ by name and call them with the signatures written here. NewBlankCard has to run before
 * Image or ImageWithoutTries has a card file to read. The finders at the end walk a parsed image
 * and return pointers into it, so that image must outlive the pointers.
 */
#include "SimulatedIssuance.h"

namespace {

// Removes every "tries_left" member at any depth, recursing through objects and arrays and leaving
// scalars alone, so two images can be compared without the try counters.
void DropTries(nlohmann::json& node)
{
    if (node.is_object()) {
        // Erasing by key when the key is absent erases nothing, so objects without the member pass
        // through unchanged.
        node.erase("tries_left");
        for (auto& [name, value] : node.items())
            DropTries(value);
    } else if (node.is_array()) {
        for (auto& value : node)
            DropTries(value);
    }
}

}  // namespace

void SimulatedIssuance::NewBlankCard(const std::string& family, const std::string& initialKey)
{
    // An empty initialKey adds no option; a key K adds " --initial-key K" before the card file
    // argument.
    const std::string key = initialKey.empty() ? "" : " --initial-key " + initialKey;
    // The trailing 2>&1 sends the tool's standard error into the same stream as its output.
    SimTool("new --family " + family + " --layout blank --force" + key + " " + CardFile() +
            " 2>&1")
        .Checked();
}

nlohmann::json SimulatedIssuance::Image() const
{
    // nlohmann::json::parse throws if the tool prints anything that is not JSON.
    return nlohmann::json::parse(SimTool("show --keys --json " + CardFile()).Checked());
}

nlohmann::json SimulatedIssuance::ImageWithoutTries() const
{
    nlohmann::json image = Image();
    DropTries(image);
    return image;
}

int SimulatedIssuance::InsertMKey(const std::string& oldKeyHex, const std::string& newKeyHex)
{
    std::vector<unsigned char> oldKey(16);
    std::vector<unsigned char> newKey(16);
    for (int i = 0; i < 16; ++i) {
        // Two hex digits make each of the 16 bytes, so a key needs 32 digits: "0A" at the front
        // gives byte 10 first. A string of 30 or fewer digits makes substr or stoi throw.
        oldKey[i] = static_cast<unsigned char>(std::stoi(oldKeyHex.substr(2 * i, 2), nullptr, 16));
        newKey[i] = static_cast<unsigned char>(std::stoi(newKeyHex.substr(2 * i, 2), nullptr, 16));
    }
    // The template argument fixes the signature the export is called with; it has to match the
    // library's own, since nothing here checks it.
    return host_->Get<int (*)(const unsigned char*, const unsigned char*)>("InsertMKey")(
        oldKey.data(), newKey.data());
}

int SimulatedIssuance::CreateDF(int kind, const char* path, const char* fileId, const char* name,
                                int size)
{
    return host_->Get<int (*)(int, const char*, const char*, const char*, unsigned short)>(
        "CreateDF")(kind, path, fileId, name, static_cast<unsigned short>(size));
}

int SimulatedIssuance::CreateEF(const char* path, const char* fileId, const char* type,
                                const char* size, int option1, const char* option2, int option3,
                                int option4, const char* rights)
{
    // Every argument is passed through unchanged; the header's defaults supply zeros and null
    // pointers for the trailing options.
    return host_->Get<int (*)(const char*, const char*, const char*, const char*, int,
                              const char*, int, int, const char*)>("CreateEF")(
        path, fileId, type, size, option1, option2, option3, option4, rights);
}

int SimulatedIssuance::LoadKey(int length, const char* type, const char* id, int param1,
                               int param2, const char* value, int mode, char* masterKey)
{
    return host_->Get<int (*)(int, const char*, const char*, int, int, const char*, int, char*)>(
        "LoadKey")(length, type, id, param1, param2, value, mode, masterKey);
}

int SimulatedIssuance::CreateED() { return host_->Get<int (*)()>("CreateED")(); }

int SimulatedIssuance::SICSEA(const char* keyId, const char* extra, const char* key)
{
    return host_->Get<int (*)(const char*, const char*, const char*)>("SICSEA")(keyId, extra,
                                                                                key);
}

const nlohmann::json* FileIn(const nlohmann::json& directory, const std::string& id)
{
    // The contains test must come first: operator[] on a const json with a missing key is
    // undefined behaviour.
    if (!directory.contains("files") || !directory["files"].is_array())
        return nullptr;
    // The first file in array order whose "id" equals id wins; the returned pointer lives only as
    // long as directory.
    for (const auto& file : directory["files"])
        if (file.value("id", "") == id)
            return &file;
    return nullptr;
}

const nlohmann::json* KeyFileIn(const nlohmann::json& directory)
{
    if (!directory.contains("files") || !directory["files"].is_array())
        return nullptr;
    for (const auto& file : directory["files"])
        if (file.value("kind", "") == "keys")
            return &file;
    return nullptr;
}

const nlohmann::json* KeyIn(const nlohmann::json& keyFile, const std::string& type,
                            const std::string& id)
{
    // keyFile must have a "keys" member. A key matches only when both its type and its id match,
    // and the first such key wins.
    for (const auto& key : keyFile["keys"])
        if (key.value("type", "") == type && key.value("id", "") == id)
            return &key;
    return nullptr;
}
