#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostLibrary.h"
#include "ScopedEnv.h"
#include "TempDir.h"

// The card library loaded as a host loads it, with port COM1 on the
// `script` transport: the user card and the PSAM answer from scripts and
// every APDU each slot receives is recorded. The reader is the Watchdata
// model; any reader serves any card.
class ScriptedHost {
public:
    // Answers to reset of the four card families.
    static constexpr const char* kWatchdataAtr = "3B6D000000902955418693000000000001";
    static constexpr const char* kMingwahAtr = "3B6B00001820018638000000000002";
    static constexpr const char* kCretAtr = "3B6D00008C00312E318643000000000003";
    static constexpr const char* kTecsunAtr = "3B6D00000081BF10028649000000000005";
    static constexpr const char* kMemoryAtr = "92231091";
    static constexpr const char* kPsamAtr = "3B6A00005053414D000000000007";

    ScriptedHost();
    ~ScriptedHost();

    // Writes the script (the answer to reset, then one "SW [data]" line per
    // command), loads the library, opens the port and resets the card.
    void Start(const std::string& atr, const std::vector<std::string>& answers);
    // Writes the script of the PSAM slot (its answer to reset, then its
    // answers); without one the slot is empty. Call before Start or Open.
    void SetPsam(const std::vector<std::string>& answers);
    // Writes the user card's script, loads the library and opens the port
    // without resetting the card.
    void Open(const std::string& atr, const std::vector<std::string>& answers);
    // Writes the script as given, loads the library and opens the port: the result.
    int OpenWithScript(const std::string& script);
    // The APDUs received so far, as upper-case hex.
    std::vector<std::string> Sent() const;
    // The APDUs the PSAM received so far.
    std::vector<std::string> SentToPsam() const;
    // The texts of the messages shown so far.
    std::vector<std::string> Messages() const;

    template <typename Fn>
    Fn Get(const char* name) const { return host_->Get<Fn>(name); }

private:
    void Set(const std::string& name, const std::optional<std::string>& value);
    static void WriteScript(const std::string& file, const std::string& atr,
                            const std::vector<std::string>& answers);
    static std::vector<std::string> Lines(const std::string& file);

    TempDir dir_;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
    std::unique_ptr<HostLibrary> host_;
};
