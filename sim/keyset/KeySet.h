#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace keyset {

using Bytes = std::vector<std::uint8_t>;

// One master key of the scheme: its 4-hex-digit index (as the security
// module addresses it), its usage (the scheme's three-letter key-type code:
// EXK, DPK, DLK, DTK, IRK, PUK, STK ...) and its 16-byte value.
struct MasterKey {
    std::uint16_t index = 0;
    std::string usage;
    std::string name;
    Bytes value;
    // Further string fields of the entry, kept for the devices that need them.
    std::map<std::string, std::string> attributes;
};

// The one key set of the simulated scheme, shared by the security-module
// simulator, the card engine and the PSAM: master keys by index and usage,
// the IKs by index (in clear) and the one a front-end host hands out, the
// link key and the A-card code. Stored as JSON (format "sicard-keyset").
class KeySet {
public:
    // Reads a key-set file; nullopt with a reason in `error` when it cannot
    // be read or a field is missing or malformed.
    static std::optional<KeySet> Load(const std::string& path, std::string* error = nullptr);
    // The default file: $SICARD_KEYSET when set; otherwise the installed
    // <prefix>/share/sicard/keyset.json when it exists; otherwise the copy in
    // the source tree (sim/keyset/keyset.json).
    static std::string DefaultPath();
    static std::optional<KeySet> LoadDefault(std::string* error = nullptr);

    const MasterKey* Find(std::uint16_t index) const;
    // The first master key of a usage, null when there is none.
    const MasterKey* FindUsage(const std::string& usage) const;
    // The clear IK of an index character; null when the set has none.
    const Bytes* Ik(char index) const;

    std::vector<MasterKey> masterKeys;
    std::map<char, Bytes> iks;
    char currentIk = '\0';    // the IK a front-end host hands out
    std::string linkKey;      // 16 characters, used as a 16-byte key
    std::string aCardCode;    // 8 characters
};

}  // namespace keyset
