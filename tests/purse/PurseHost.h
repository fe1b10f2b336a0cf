#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostLibrary.h"
#include "ScopedEnv.h"
#include "TempDir.h"

// The card library loaded as a host loads it, with port COM1 on the
// `script` transport in both slots: a Watchdata user card and a PSAM each
// answer from their own script, and every APDU each receives is recorded.
class PurseHost {
public:
    static constexpr const char* kUserAtr = "3B6D000000902955418693000000000001";
    static constexpr const char* kPsamAtr = "3B6D000000902955418693000000000009";
    // The PSAM's answers to reading the terminal number 112233445566
    // (SELECT 0016, READ BINARY of 6 bytes).
    static const std::vector<std::string> kTerminalAnswers;

    PurseHost();
    ~PurseHost();

    // Writes both scripts (answer to reset, then one "SW [data]" line per
    // command; spaces in the data are dropped), loads the library, opens the port and resets the user card.
    void Start(const std::vector<std::string>& userAnswers,
               const std::vector<std::string>& psamAnswers);

    std::vector<std::string> UserSent() const { return Lines("user.script.sent"); }
    std::vector<std::string> PsamSent() const { return Lines("psam.script.sent"); }
    std::vector<std::string> Messages() const;
    void ClearMessages() { host_->messages.clear(); }
    // True when this build has no PSAM_ReadFile yet (it shows that it is not
    // available), so nothing past the terminal number can be tried.
    bool PsamReadMissing() const;

    int GetBalance(const char* purseId, char* balanceOut) const;
    int AccountLoad(const char* cardKeyIndex, const char* smKeyIndex, const char* amount,
                    const char* dateTime, const char* divData, char* terminalOut,
                    char* counterOut, char* balanceOut, char* tacOut) const;
    int Consume(const char* cardKeyIndex, const char* amount1, const char* amount2,
                const char* amount3, const char* dateTime, const char* divData,
                char* terminalOut, char* counterOut, char* balanceOut, char* tacMacOut) const;
    int ConnectToHostByParm(const char* ip, int port, int smType, int mode) const;

private:
    void Set(const std::string& name, const std::optional<std::string>& value);
    std::vector<std::string> Lines(const std::string& file) const;
    void WriteScript(const std::string& file, const std::string& atr,
                     const std::vector<std::string>& answers) const;

    TempDir dir_;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
    std::unique_ptr<HostLibrary> host_;
};
