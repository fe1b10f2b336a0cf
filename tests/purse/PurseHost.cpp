#include "PurseHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

const std::vector<std::string> PurseHost::kTerminalAnswers = {"9000", "9000 112233445566"};

PurseHost::PurseHost()
{
    Set("SICARD_INI", dir_.File("SiCard.ini"));
    Set("SICARD_TRANSPORT_COM1", "script");
    Set("SICARD_SCRIPT_COM1_USER", dir_.File("user.script"));
    Set("SICARD_SCRIPT_COM1_PSAM", dir_.File("psam.script"));
    Set("SICARD_SCRIPT_COM1_USER_SENT", std::nullopt);
    Set("SICARD_SCRIPT_COM1_PSAM_SENT", std::nullopt);
    Set("SICARD_MESSAGE_LOG", std::nullopt);
    Set("SICARD_READER_FAULT", std::nullopt);
    if (std::getenv("SICARD_DRIVER_PATH") == nullptr)
        Set("SICARD_DRIVER_PATH", std::string(SICARD_LIB_DIR));
    std::ofstream(dir_.File("SiCard.ini")) << "[READER]\nPORT=COM1\nREADERTYPE=1\n";
}

PurseHost::~PurseHost()
{
    if (host_ != nullptr)
        host_->Get<int (*)()>("ClosePort")();
    host_.reset();
}

void PurseHost::Set(const std::string& name, const std::optional<std::string>& value)
{
    env_.push_back(std::make_unique<ScopedEnv>(name, value));
}

void PurseHost::WriteScript(const std::string& file, const std::string& atr,
                            const std::vector<std::string>& answers) const
{
    std::ofstream script(dir_.File(file));
    script << "# answer to reset, then one answer per command\n" << atr << "\n";
    // Answers may group their data bytes with spaces for reading.
    for (const std::string& answer : answers) {
        const std::size_t space = answer.find(' ');
        std::string data = space == std::string::npos ? "" : answer.substr(space + 1);
        std::erase(data, ' ');
        script << answer.substr(0, space) << (data.empty() ? "" : " " + data) << "\n";
    }
}

void PurseHost::Start(const std::vector<std::string>& userAnswers,
                      const std::vector<std::string>& psamAnswers)
{
    WriteScript("user.script", kUserAtr, userAnswers);
    WriteScript("psam.script", kPsamAtr, psamAnswers);
    host_ = std::make_unique<HostLibrary>();
    ASSERT_EQ(host_->Get<int (*)()>("OpenPort")(), 1);
    unsigned char atrLength = 0;
    unsigned char atr[64] = {};
    ASSERT_EQ(host_->Get<decltype(&::ReaderReset)>("ReaderReset")(&atrLength, atr), 1);
}

std::vector<std::string> PurseHost::Lines(const std::string& file) const
{
    std::vector<std::string> lines;
    std::ifstream in(dir_.File(file));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> PurseHost::Messages() const
{
    std::vector<std::string> texts;
    for (const auto& message : host_->messages)
        texts.push_back(message.text);
    return texts;
}

bool PurseHost::PsamReadMissing() const
{
    for (const std::string& text : Messages())
        if (text.find("PSAM_ReadFile") != std::string::npos)
            return true;
    return false;
}

int PurseHost::GetBalance(const char* purseId, char* balanceOut) const
{
    return host_->Get<decltype(&::GetBalance)>("GetBalance")(purseId, balanceOut);
}

int PurseHost::AccountLoad(const char* cardKeyIndex, const char* smKeyIndex, const char* amount,
                           const char* dateTime, const char* divData, char* terminalOut,
                           char* counterOut, char* balanceOut, char* tacOut) const
{
    return host_->Get<decltype(&::AccountLoad)>("AccountLoad")(
        cardKeyIndex, smKeyIndex, amount, dateTime, divData, terminalOut, counterOut,
        balanceOut, tacOut);
}

int PurseHost::Consume(const char* cardKeyIndex, const char* amount1, const char* amount2,
                       const char* amount3, const char* dateTime, const char* divData,
                       char* terminalOut, char* counterOut, char* balanceOut,
                       char* tacMacOut) const
{
    return host_->Get<decltype(&::Consume)>("Consume")(cardKeyIndex, amount1, amount2, amount3,
                                                       dateTime, divData, terminalOut,
                                                       counterOut, balanceOut, tacMacOut);
}

int PurseHost::ConnectToHostByParm(const char* ip, int port, int smType, int mode) const
{
    return host_->Get<decltype(&::ConnectToHostByParm)>("ConnectToHostByParm")(ip, port, smType,
                                                                               mode);
}
