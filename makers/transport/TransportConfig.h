#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "Transport.h"

namespace transport {

enum class TransportKind { Sim, Mem, Pcsc, Script };

// Test-only fault: the card in `slot` is taken out after `commands`
// commands have been answered in it (counted from the port's opening).
struct RemoveFault {
    Slot slot = Slot::User;
    std::size_t commands = 0;
};

// How one port reaches its devices, read from the environment when the
// port is opened (nothing is cached, nothing needs rebuilding):
//
//   SICARD_TRANSPORT_<PORT>   "sim", "mem", "pcsc" or "script" for this port (e.g.
//                             SICARD_TRANSPORT_COM1); "mem" is "sim" without writing
//                             the changes back
//   SICARD_TRANSPORT          the same for every port without its own setting; default "sim"
//   SICARD_SIM_DIR            sim, mem: folder holding one folder per port; default
//                             ${XDG_DATA_HOME:-$HOME/.local/share}/sicard/ports
//   SICARD_PCSC_<PORT>_USER   pcsc: reader of the user-card slot; default "Virtual PCD 00 00"
//   SICARD_PCSC_<PORT>_PSAM   pcsc: reader of the PSAM slot; default "Virtual PCD 00 01"
//   SICARD_SCRIPT_<PORT>_USER script: script file of the user-card slot (ScriptPort.h)
//   SICARD_SCRIPT_<PORT>_PSAM script: script file of the PSAM slot
//   SICARD_SCRIPT_<PORT>_USER_SENT, SICARD_SCRIPT_<PORT>_PSAM_SENT
//                             script: where the received commands are recorded;
//                             default the script's path with ".sent" added
//   SICARD_SIM_REMOVE_AFTER   sim, tests only: "user:N" or "psam:N" takes that card out
//                             after N answered commands
struct PortConfig {
    std::string port;
    TransportKind kind = TransportKind::Sim;
    std::string simFolder;
    std::string pcscUserReader;
    std::string pcscPsamReader;
    std::string scriptUser;
    std::string scriptPsam;
    std::string scriptUserSent;
    std::string scriptPsamSent;
    std::optional<RemoveFault> fault;

    // True for "COM1".."COM4", "USB1", "USB2".
    static bool IsPortName(const std::string& name);
    // The configuration of a valid port name; nullopt with `error` set
    // when a setting is not understood.
    static std::optional<PortConfig> Read(const std::string& port, std::string& error);
};

// One diagnostic line on standard error, for the operator of a simulated
// or PC/SC device set-up that does not work ("sicard-transport: ...").
void Warn(const std::string& message);

}  // namespace transport
