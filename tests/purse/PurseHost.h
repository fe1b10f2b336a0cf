#pragma once

#include <string>
#include <vector>

#include "ScriptedHost.h"

// The scripted host (port COM1 on the `script` transport) with a Watchdata
// user card and a PSAM, and the purse exports typed. Answers may group their
// data bytes with spaces for reading ("9000 00000100 0005").
class PurseHost {
public:
    // The PSAM's answers to reading the terminal number 112233445566
    // (SELECT 0016, READ BINARY of 6 bytes).
    static const std::vector<std::string> kTerminalAnswers;

    // Writes both scripts, loads the library, opens the port and resets
    // the user card.
    void Start(const std::vector<std::string>& userAnswers,
               const std::vector<std::string>& psamAnswers);

    std::vector<std::string> UserSent() const { return host_.Sent(); }
    std::vector<std::string> PsamSent() const { return host_.SentToPsam(); }
    std::vector<std::string> Messages() const { return host_.Messages(); }

    int GetBalance(const char* purseId, char* balanceOut) const;
    int AccountLoad(const char* cardKeyIndex, const char* smKeyIndex, const char* amount,
                    const char* dateTime, const char* divData, char* terminalOut,
                    char* counterOut, char* balanceOut, char* tacOut) const;
    int Consume(const char* cardKeyIndex, const char* amount1, const char* amount2,
                const char* amount3, const char* dateTime, const char* divData,
                char* terminalOut, char* counterOut, char* balanceOut, char* tacMacOut) const;
    int ConnectToHostByParm(const char* ip, int port, int smType, int mode) const;

private:
    ScriptedHost host_;
};
