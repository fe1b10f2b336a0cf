/*
 * Builds one port's configuration from the environment on every call. It checks the port name,
 * then picks the transport kind with a per-port setting taking precedence over the global one. It
 * derives the sim folder, the PC/SC reader names and the script paths with their defaults, and
 * parses the removal fault. Any setting it cannot read ends the call with nullopt and a message in
 * error.
 */
#include "TransportConfig.h"

#include "PortFolder.h"

#include <cstdio>
#include <cstdlib>

namespace transport {

namespace {

constexpr const char* kPortNames[] = {"COM1", "COM2", "COM3", "COM4", "USB1", "USB2"};

// An unset variable and one set to an empty string both count as absent, so setting a variable to
// "" falls back to the default.
std::optional<std::string> Env(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    if (!value || !*value) {
        return std::nullopt;
    }
    return std::string(value);
}

std::string DefaultSimRoot()
{
    // XDG_DATA_HOME=/d gives /d/sicard/ports; with neither variable set the result is
    // ./.local/share/sicard/ports.
    if (auto data = Env("XDG_DATA_HOME")) {
        return *data + "/sicard/ports";
    }
    const std::string home = Env("HOME").value_or(".");
    return home + "/.local/share/sicard/ports";
}

std::optional<RemoveFault> ReadFault(const std::string& text, std::string& error)
{
    // Without a colon, the whole text is taken as the slot name and the count is empty, so "user"
    // is refused. "psam:12" gives the PSAM slot and 12.
    const auto colon = text.find(':');
    const std::string slot = text.substr(0, colon);
    const std::string count = colon == std::string::npos ? "" : text.substr(colon + 1);
    RemoveFault fault;
    if (slot == "user") {
        fault.slot = Slot::User;
    } else if (slot == "psam") {
        fault.slot = Slot::Psam;
    } else {
        error = "SICARD_SIM_REMOVE_AFTER must read user:N or psam:N, not \"" + text + "\"";
        return std::nullopt;
    }
    // Digits only, at most 9 of them, so stoul neither throws nor overflows; "user:-1", "user:1x"
    // and "user:" are all refused.
    if (count.empty() || count.size() > 9 || count.find_first_not_of("0123456789") != std::string::npos) {
        error = "SICARD_SIM_REMOVE_AFTER must read user:N or psam:N, not \"" + text + "\"";
        return std::nullopt;
    }
    fault.commands = std::stoul(count);
    return fault;
}

}  // namespace

bool PortConfig::IsPortName(const std::string& name)
{
    for (const char* known : kPortNames) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

std::optional<PortConfig> PortConfig::Read(const std::string& port, std::string& error)
{
    if (!IsPortName(port)) {
        error = "\"" + port + "\" is not a port (COM1..COM4, USB1, USB2)";
        return std::nullopt;
    }
    PortConfig config;
    config.port = port;
    const std::string kind =
        Env("SICARD_TRANSPORT_" + port).value_or(Env("SICARD_TRANSPORT").value_or("sim"));
    if (kind == "sim") {
        config.kind = TransportKind::Sim;
    } else if (kind == "mem") {
        config.kind = TransportKind::Mem;
    } else if (kind == "pcsc") {
        config.kind = TransportKind::Pcsc;
    } else if (kind == "script") {
        config.kind = TransportKind::Script;
    } else {
        error = "unknown transport \"" + kind + "\" for " + port + " (sim, mem, pcsc or script)";
        return std::nullopt;
    }
    config.simFolder =
        Env("SICARD_SIM_DIR").value_or(DefaultSimRoot()) + "/" + PortFolderName(port);
    config.pcscUserReader = Env("SICARD_PCSC_" + port + "_USER").value_or("Virtual PCD 00 00");
    config.pcscPsamReader = Env("SICARD_PCSC_" + port + "_PSAM").value_or("Virtual PCD 00 01");
    // An empty string stands for an unset script path.
    config.scriptUser = Env("SICARD_SCRIPT_" + port + "_USER").value_or("");
    config.scriptPsam = Env("SICARD_SCRIPT_" + port + "_PSAM").value_or("");
    config.scriptUserSent = Env("SICARD_SCRIPT_" + port + "_USER_SENT").value_or("");
    config.scriptPsamSent = Env("SICARD_SCRIPT_" + port + "_PSAM_SENT").value_or("");
    // The fault is read whatever the transport kind, so a malformed value fails the configuration
    // of a pcsc or script port too.
    if (auto fault = Env("SICARD_SIM_REMOVE_AFTER")) {
        config.fault = ReadFault(*fault, error);
        if (!config.fault) {
            return std::nullopt;
        }
    }
    return config;
}

void Warn(const std::string& message)
{
    // Every diagnostic line carries this prefix, which lets callers' output be told apart from the
    // transport's.
    std::fprintf(stderr, "sicard-transport: %s\n", message.c_str());
}

}  // namespace transport
