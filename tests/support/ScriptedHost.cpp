/*
 * Sets up a card-library host on the script transport inside a fresh temporary folder. The
 * constructor sets the variables listed here to paths in that folder, each through a ScopedEnv
 * held in env_ so it is restored when the host goes, and writes a settings file naming COM1.
 * Scripts are files the library reads, so Open writes the user script before loading the library.
 * The .sent files are read back afterwards.
 */
#include "ScriptedHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

ScriptedHost::ScriptedHost()
{
    Set("SICARD_INI", dir_.File("SiCard.ini"));
    Set("SICARD_TRANSPORT_COM1", "script");
    Set("SICARD_SCRIPT_COM1_USER", dir_.File("user.script"));
    // Unsetting the _SENT, log and fault variables keeps values from the calling shell out of the
    // test.
    Set("SICARD_SCRIPT_COM1_USER_SENT", std::nullopt);
    Set("SICARD_SCRIPT_COM1_PSAM", dir_.File("psam.script"));
    Set("SICARD_SCRIPT_COM1_PSAM_SENT", std::nullopt);
    Set("SICARD_MESSAGE_LOG", std::nullopt);
    Set("SICARD_READER_FAULT", std::nullopt);
    // An existing SICARD_DRIVER_PATH is kept; it is only set when missing.
    if (std::getenv("SICARD_DRIVER_PATH") == nullptr)
        Set("SICARD_DRIVER_PATH", std::string(SICARD_LIB_DIR));
    std::ofstream(dir_.File("SiCard.ini")) << "[READER]\nPORT=COM1\nREADERTYPE=1\n";
}

ScriptedHost::~ScriptedHost()
{
    // ClosePort must run while the library is still loaded, before host_ is reset.
    if (host_ != nullptr)
        host_->Get<int (*)()>("ClosePort")();
    host_.reset();
}

void ScriptedHost::Set(const std::string& name, const std::optional<std::string>& value)
{
    env_.push_back(std::make_unique<ScopedEnv>(name, value));
}

void ScriptedHost::WriteScript(const std::string& file, const std::string& atr,
                               const std::vector<std::string>& answers)
{
    std::ofstream script(file);
    // A comment line, then the ATR, then one answer per line in command order.
    script << "# answer to reset, then one answer per command\n" << atr << "\n";
    for (const std::string& answer : answers)
        script << answer << "\n";
}

void ScriptedHost::SetPsam(const std::vector<std::string>& answers)
{
    WriteScript(dir_.File("psam.script"), kPsamAtr, answers);
}

void ScriptedHost::Open(const std::string& atr, const std::vector<std::string>& answers)
{
    WriteScript(dir_.File("user.script"), atr, answers);
    host_ = std::make_unique<HostLibrary>();
    // A failed assertion records the failure and returns from Open only.
    ASSERT_EQ(host_->Get<int (*)()>("OpenPort")(), 1);
}

void ScriptedHost::Start(const std::string& atr, const std::vector<std::string>& answers)
{
    Open(atr, answers);
    unsigned char atrLength = 0;
    unsigned char atrBytes[64] = {};
    ASSERT_EQ(host_->Get<int (*)(unsigned char*, unsigned char*)>("ReaderReset")(&atrLength,
                                                                                 atrBytes),
              1);
}

int ScriptedHost::OpenWithScript(const std::string& script)
{
    // Written verbatim, with no ATR line added.
    std::ofstream(dir_.File("user.script")) << script;
    host_ = std::make_unique<HostLibrary>();
    return host_->Get<int (*)()>("OpenPort")();
}

std::vector<std::string> ScriptedHost::Lines(const std::string& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    // A missing .sent file gives an empty list.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> ScriptedHost::Sent() const { return Lines(dir_.File("user.script.sent")); }

std::vector<std::string> ScriptedHost::SentToPsam() const
{
    return Lines(dir_.File("psam.script.sent"));
}

std::vector<std::string> ScriptedHost::Messages() const
{
    std::vector<std::string> texts;
    // Empty until Open or Start has loaded the library.
    if (host_ != nullptr)
        for (const auto& message : host_->messages)
            texts.push_back(message.text);
    return texts;
}
