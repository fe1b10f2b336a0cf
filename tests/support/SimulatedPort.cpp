/*
 * Builds a simulated COM1 port in a temporary folder and drives the card library against it. The
 * constructor points the library's environment at that folder through scoped variables, creates
 * ports/COM1 and writes the settings file. Cards are made by running sicard-sim into the slot
 * files, and Open then loads the library, which reads this setup.
 */
#include "SimulatedPort.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

SimulatedPort::SimulatedPort()
{
    Set("SICARD_SIM_DIR", dir_.File("ports"));
    Set("SICARD_INI", dir_.File("SiCard.ini"));
    Set("SICARD_TRANSPORT", "sim");
    // Unsets the per-port transport variable, which ScriptedHost sets to script.
    Set("SICARD_TRANSPORT_COM1", std::nullopt);
    Set("SICARD_SIM_REMOVE_AFTER", std::nullopt);
    Set("SICARD_READER_FAULT", std::nullopt);
    Set("SICARD_MESSAGE_LOG", std::nullopt);
    if (std::getenv("SICARD_DRIVER_PATH") == nullptr)
        Set("SICARD_DRIVER_PATH", std::string(SICARD_LIB_DIR));
    std::filesystem::create_directories(dir_.File("ports/COM1"));
    UseReaderModel(1);
}

void SimulatedPort::UseReaderModel(int type)
{
    // Rewrites the whole file each time: type 2 gives READERTYPE=2.
    std::ofstream(dir_.File("SiCard.ini")) << "[READER]\nPORT=COM1\nREADERTYPE=" << type << "\n";
}

SimulatedPort::~SimulatedPort()
{
    // host_ is declared before env_ and dir_, so the library unloads after the variables are
    // restored and the folder is removed.
    if (host_ != nullptr)
        host_->Get<int (*)()>("ClosePort")();
}

void SimulatedPort::Set(const std::string& name, const std::optional<std::string>& value)
{
    env_.push_back(std::make_unique<ScopedEnv>(name, value));
}

void SimulatedPort::Open()
{
    host_ = std::make_unique<HostLibrary>();
    ASSERT_EQ(host_->Get<int (*)()>("OpenPort")(), 1);
}

void SimulatedPort::Start()
{
    Open();
    ASSERT_EQ(Reset(), 1);
}

int SimulatedPort::Reset()
{
    unsigned char length = 0;
    unsigned char atr[64] = {};
    return host_->Get<int (*)(unsigned char*, unsigned char*)>("ReaderReset")(&length, atr);
}

std::vector<std::string> SimulatedPort::Messages() const
{
    std::vector<std::string> texts;
    // Needs Open first, since host_ is dereferenced directly.
    for (const auto& message : host_->messages)
        texts.push_back(message.text);
    return texts;
}

void SimulatedPort::ClearMessages() { host_->messages.clear(); }

void SimulatedPort::NewCard(const std::string& options, const std::string& file)
{
    // --force lets a new card replace an existing slot file, and 2>&1 puts sicard-sim's errors
    // into the output that Checked reports.
    SimTool("new --force " + options + " " + File(file) + " 2>&1").Checked();
}

void SimulatedPort::NewPsam(const std::string& options)
{
    // The family switch comes before the caller's options.
    NewCard("--family psam " + options, kPsamFile);
}
