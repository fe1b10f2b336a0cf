/*
 * Gives tests typed calls into the purse exports of a scripted host. Start compacts both answer
 * scripts, hands the PSAM script to host_ with SetPsam and then starts host_ with the Watchdata
 * ATR and the user-card script. Each purse method looks up its export on host_ by name, forwards
 * the arguments unchanged and returns the export's result. The command logs and messages read back
 * through the accessors come from the same host_.
 */
#include "PurseHost.h"

#include <string>

// Neither answer has a space inside its data, so Compact leaves both as they are.
const std::vector<std::string> PurseHost::kTerminalAnswers = {"9000", "9000 112233445566"};

namespace {

// "SW data" with the spaces inside the data dropped.
std::vector<std::string> Compact(const std::vector<std::string>& answers)
{
    std::vector<std::string> compact;
    for (const std::string& answer : answers) {
        // Example: "9000 00000100 0005" has its first space at 4, so the data "00000100 0005"
        // loses its space and the result is "9000 000001000005". A bare "9000" has no space, so
        // substr(0, npos) keeps it whole and nothing is appended.
        const std::size_t space = answer.find(' ');
        std::string data = space == std::string::npos ? "" : answer.substr(space + 1);
        std::erase(data, ' ');
        compact.push_back(answer.substr(0, space) + (data.empty() ? "" : " " + data));
    }
    return compact;
}

}  // namespace

void PurseHost::Start(const std::vector<std::string>& userAnswers,
                      const std::vector<std::string>& psamAnswers)
{
    host_.SetPsam(Compact(psamAnswers));
    host_.Start(ScriptedHost::kWatchdataAtr, Compact(userAnswers));
}

int PurseHost::GetBalance(const char* purseId, char* balanceOut) const
{
    return host_.Get<decltype(&::GetBalance)>("GetBalance")(purseId, balanceOut);
}

int PurseHost::AccountLoad(const char* cardKeyIndex, const char* smKeyIndex, const char* amount,
                           const char* dateTime, const char* divData, char* terminalOut,
                           char* counterOut, char* balanceOut, char* tacOut) const
{
    return host_.Get<decltype(&::AccountLoad)>("AccountLoad")(cardKeyIndex, smKeyIndex, amount,
                                                              dateTime, divData, terminalOut,
                                                              counterOut, balanceOut, tacOut);
}

int PurseHost::Consume(const char* cardKeyIndex, const char* amount1, const char* amount2,
                       const char* amount3, const char* dateTime, const char* divData,
                       char* terminalOut, char* counterOut, char* balanceOut,
                       char* tacMacOut) const
{
    return host_.Get<decltype(&::Consume)>("Consume")(cardKeyIndex, amount1, amount2, amount3,
                                                      dateTime, divData, terminalOut, counterOut,
                                                      balanceOut, tacMacOut);
}

int PurseHost::ConnectToHostByParm(const char* ip, int port, int smType, int mode) const
{
    return host_.Get<decltype(&::ConnectToHostByParm)>("ConnectToHostByParm")(ip, port, smType,
                                                                              mode);
}
