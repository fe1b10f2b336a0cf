/*
 * Gives each benchmark an isolated setting for the host library. It makes a temporary directory
 * with ports and SiCard.ini, points environment variables at it and unsets the library's other
 * switches for the port's lifetime. Load or Open loads the library on first use, and Open then
 * runs OpenPort and ReaderReset. Capture turns the reader trace on for one call and parses the
 * file into exchanges. Require throws with the library's collected messages.
 */
#include "BenchPort.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "ToolRun.h"
#include "text/HexText.h"

namespace {

// Trace lines read "<maker> <port> <user|psam> <>|<> <HEX>"; bytes of
// secrets read "**" and count as bytes.
std::vector<wire::Exchange> ReadTrace(const std::string& path)
{
    std::vector<wire::Exchange> exchanges;
    std::ifstream in(path);
    std::string maker, port, slot, direction, hex;
    // A line with > starts a new exchange; any other direction sets the answer length of the
    // latest one, and answers before any command are dropped.
    while (in >> maker >> port >> slot >> direction >> hex) {
        if (direction == ">") {
            wire::Exchange exchange;
            for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
                const auto byte = HexText::ToBytes(hex.substr(i, 2));
                // A pair that does not parse, such as **, still adds a zero byte, so lengths stay
                // right; an odd trailing digit is ignored.
                exchange.command.push_back(byte ? (*byte)[0] : 0);
            }
            exchanges.push_back(std::move(exchange));
        } else if (!exchanges.empty()) {
            exchanges.back().answerLength = hex.size() / 2;
        }
    }
    return exchanges;
}

}  // namespace

BenchPort::BenchPort(const std::string& transport)
{
    Set("SICARD_SIM_DIR", dir_.File("ports").c_str());
    Set("SICARD_INI", dir_.File("SiCard.ini").c_str());
    Set("SICARD_TRANSPORT", transport.c_str());
    Set("SICARD_TRANSPORT_COM1", nullptr);
    Set("SICARD_SIM_REMOVE_AFTER", nullptr);
    Set("SICARD_READER_FAULT", nullptr);
    Set("SICARD_READER_TRACE", nullptr);
    Set("SICARD_MESSAGE_LOG", nullptr);
    Set("SICARD_DRIVER_PATH", SICARD_LIB_DIR);
    std::filesystem::create_directories(dir_.File("ports/COM1"));
    // The ini names COM1, the only port directory created above.
    std::ofstream(dir_.File("SiCard.ini")) << "[READER]\nPORT=COM1\nREADERTYPE=1\n";
}

BenchPort::~BenchPort()
{
    // Runs only if the library was loaded, and its result is ignored.
    if (host_ != nullptr)
        host_->Get<int (*)()>("ClosePort")();
}

void BenchPort::Set(const std::string& name, const char* value)
{
    env_.push_back(std::make_unique<ScopedEnv>(
        name, value ? std::optional<std::string>(value) : std::nullopt));
}

void BenchPort::MakeCard(const std::string& slotFile, const std::string& options) const
{
    SimTool("new " + options + " --force " + CardPath(slotFile) + " 2>&1").Checked();
}

std::string BenchPort::CardPath(const std::string& slotFile) const
{
    return dir_.File("ports/COM1/" + slotFile);
}

std::size_t BenchPort::AtrLength(const std::string& slotFile) const
{
    std::ifstream in(CardPath(slotFile));
    // Example: an atr string of 26 hex digits gives 13.
    return nlohmann::json::parse(in).at("atr").get<std::string>().size() / 2;
}

void BenchPort::Load()
{
    if (host_ == nullptr)
        host_ = std::make_unique<HostLibrary>();
}

void BenchPort::Open()
{
    Load();
    Require(Get<int (*)()>("OpenPort")(), "OpenPort", *this);
    unsigned char length = 0;
    unsigned char atr[64] = {};
    Require(Get<int (*)(unsigned char*, unsigned char*)>("ReaderReset")(&length, atr),
            "ReaderReset", *this);
}

void BenchPort::Reopen()
{
    Require(Get<int (*)()>("ClosePort")(), "ClosePort", *this);
    Open();
}

std::string BenchPort::TakeMessages()
{
    std::string text;
    if (host_ == nullptr)
        return text;
    for (const auto& message : host_->messages)
        text += (text.empty() ? "" : " | ") + message.text;
    // Cleared, so the next call reports only new messages.
    host_->messages.clear();
    return text;
}

std::vector<wire::Exchange> BenchPort::Capture(const std::function<int()>& call)
{
    const std::string trace = dir_.File("trace.txt");
    // Removing the old trace keeps earlier lines out of this capture; the inner scope turns
    // tracing off before the result is checked.
    std::filesystem::remove(trace);
    int result = 0;
    {
        ScopedEnv on("SICARD_READER_TRACE", trace);
        result = call();
    }
    Require(result, "the traced call", *this);
    return ReadTrace(trace);
}

void Require(int result, const std::string& what, BenchPort& port)
{
    // 1 is the library's success value; anything else throws.
    if (result != 1)
        throw std::runtime_error(what + " failed: " + port.TakeMessages());
}
