#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostLibrary.h"
#include "ScopedEnv.h"
#include "TempDir.h"

// A simulated card in port COM1 (sim transport) and the card library loaded
// as a host loads it. Cards are made and inspected with sicard-sim, as an
// operator would.
class SimulatedIssuance {
public:
    SimulatedIssuance();
    ~SimulatedIssuance();

    // A blank card of the sicard-sim family in the user-card slot, answering
    // to `initialKey` (32 hex digits) when one is given.
    void NewBlankCard(const std::string& family, const std::string& initialKey = "");
    // Loads the library, opens the port and resets the card.
    void Start();
    // Resets the card again (its security state back to 0).
    int Reset();
    // The card image as `sicard-sim show --json --keys` prints it.
    nlohmann::json Image() const;
    // The image without the tries left of its keys (a refused cryptogram
    // spends one, as a card does).
    nlohmann::json ImageWithoutTries() const;
    std::vector<std::string> Messages() const;
    void ClearMessages();

    template <typename Fn>
    Fn Get(const char* name) const { return host_->Get<Fn>(name); }

    // Calls of the exported functions used by the issuance tests.
    int InsertMKey(const std::string& oldKeyHex, const std::string& newKeyHex);
    int CreateDF(int kind, const char* path, const char* fileId, const char* name, int size);
    int CreateEF(const char* path, const char* fileId, const char* type, const char* size,
                 int option1 = 0, const char* option2 = nullptr, int option3 = 0,
                 int option4 = 0, const char* rights = nullptr);
    int LoadKey(int length, const char* type, const char* id, int param1, int param2,
                const char* value, int mode, char* masterKey);
    int CreateED();
    int SICSEA(const char* keyId, const char* extra, const char* key);

private:
    void Set(const std::string& name, const std::optional<std::string>& value);
    std::string CardFile() const { return dir_.File("ports/COM1/user.json"); }

    TempDir dir_;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
    std::unique_ptr<HostLibrary> host_;
};

// Finds a file by its identifier among a directory's files (null when none).
const nlohmann::json* FileIn(const nlohmann::json& directory, const std::string& id);
// Finds the directory's key file (null when none).
const nlohmann::json* KeyFileIn(const nlohmann::json& directory);
// Finds a key by type and identifier in a key file (null when none).
const nlohmann::json* KeyIn(const nlohmann::json& keyFile, const std::string& type,
                            const std::string& id);
