#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "SimulatedPort.h"

// A simulated card in port COM1 (sim transport) and the card library loaded
// as a host loads it. Cards are made and inspected with sicard-sim, as an
// operator would.
class SimulatedIssuance : public SimulatedPort {
public:
    // A blank card of the sicard-sim family in the user-card slot, answering
    // to `initialKey` (32 hex digits) when one is given.
    void NewBlankCard(const std::string& family, const std::string& initialKey = "");
    // The card image as `sicard-sim show --json --keys` prints it.
    nlohmann::json Image() const;
    // The image without the tries left of its keys (a refused cryptogram
    // spends one, as a card does).
    nlohmann::json ImageWithoutTries() const;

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
    std::string CardFile() const { return File(kUserFile); }
};

// Finds a file by its identifier among a directory's files (null when none).
const nlohmann::json* FileIn(const nlohmann::json& directory, const std::string& id);
// Finds the directory's key file (null when none).
const nlohmann::json* KeyFileIn(const nlohmann::json& directory);
// Finds a key by type and identifier in a key file (null when none).
const nlohmann::json* KeyIn(const nlohmann::json& keyFile, const std::string& type,
                            const std::string& id);
