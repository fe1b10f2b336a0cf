/*
 * Sets up a counter on simulated devices: the constructor points the card library at a temporary
 * directory through environment variables and writes a reader configuration naming COM1.
 * NewUserCard and NewPsam run sicard-sim to write card files into that port's directory, and Open
 * loads the library and opens the port. Reset, Messages, ClearMessages, CommandUnknown and Get all
 * go through the loaded library, so they need Open or Start first, and the destructor closes the
 * port only when Open has run.
 */
#include "SimulatedCounter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

SimulatedCounter::SimulatedCounter()
{
    // Each variable goes through a ScopedEnv kept in env_ for the counter's lifetime; dir_ is
    // built before this body runs, so its paths can be named here.
    Set("SICARD_SIM_DIR", dir_.File("ports"));
    Set("SICARD_INI", dir_.File("SiCard.ini"));
    Set("SICARD_TRANSPORT", "sim");
    Set("SICARD_TRANSPORT_COM1", std::nullopt);
    Set("SICARD_SIM_REMOVE_AFTER", std::nullopt);
    Set("SICARD_READER_FAULT", std::nullopt);
    Set("SICARD_MESSAGE_LOG", std::nullopt);
    // A driver path already in the environment is kept; only when it is absent does SICARD_LIB_DIR
    // fill in.
    if (std::getenv("SICARD_DRIVER_PATH") == nullptr)
        Set("SICARD_DRIVER_PATH", std::string(SICARD_LIB_DIR));
    std::filesystem::create_directories(dir_.File("ports/COM1"));
    std::ofstream(dir_.File("SiCard.ini")) << "[READER]\nPORT=COM1\nREADERTYPE=1\n";
}

SimulatedCounter::~SimulatedCounter()
{
    if (host_ != nullptr)
        host_->Get<int (*)()>("ClosePort")();
}

void SimulatedCounter::Set(const std::string& name, const std::optional<std::string>& value)
{
    env_.push_back(std::make_unique<ScopedEnv>(name, value));
}

void SimulatedCounter::NewCard(const std::string& options, const std::string& file)
{
    // 2>&1 sends the tool's error output into the pipe as well, so a failure's exception carries
    // its text.
    const std::string command = std::string(SICARD_BIN_DIR) + "/sicard-sim new --force " +
                                options + " " + dir_.File(file) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    if (pclose(pipe) != 0)
        throw std::runtime_error(command + " failed: " + output);
}

void SimulatedCounter::NewUserCard(const std::string& options)
{
    NewCard(options, "ports/COM1/user.json");
}

void SimulatedCounter::NewPsam(const std::string& options)
{
    NewCard("--family psam " + options, "ports/COM1/psam.json");
}

bool SimulatedCounter::TryNewCards(const std::string& userOptions,
                                   const std::string& psamOptions)
{
    try {
        // A failed user card means the PSAM is never made; a failed PSAM leaves the new user card
        // in place.
        NewUserCard(userOptions);
        NewPsam(psamOptions);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

void SimulatedCounter::Open()
{
    host_ = std::make_unique<HostLibrary>();
    // A failed ASSERT only returns from Open, so a caller keeps running unless it checks for fatal
    // failures.
    ASSERT_EQ(host_->Get<int (*)()>("OpenPort")(), 1);
}

void SimulatedCounter::Start()
{
    Open();
    ASSERT_EQ(Reset(), 1);
}

int SimulatedCounter::Reset()
{
    unsigned char length = 0;
    unsigned char atr[64] = {};
    return host_->Get<int (*)(unsigned char*, unsigned char*)>("ReaderReset")(&length, atr);
}

std::vector<std::string> SimulatedCounter::Messages() const
{
    std::vector<std::string> texts;
    for (const auto& message : host_->messages)
        texts.push_back(message.text);
    return texts;
}

void SimulatedCounter::ClearMessages() { host_->messages.clear(); }

bool SimulatedCounter::CommandUnknown() const
{
    for (const auto& message : host_->messages) {
        // 0x6d00 is the ISO 7816 status for an instruction the card does not support, matched in
        // the lower-case form the messages use.
        if (message.text.find("0x6d00") != std::string::npos)
            return true;
    }
    return false;
}
