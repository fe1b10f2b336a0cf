/*
 * Reads the named port's configuration and opens its transport: PC/SC, a script, or the simulated
 * port for any other kind. An unreadable configuration warns and yields null.
 */
#include "Transport.h"

#include "PcscPort.h"
#include "ScriptPort.h"
#include "SimPort.h"
#include "TransportConfig.h"

namespace transport {

std::unique_ptr<Port> Port::Open(const std::string& name)
{
    std::string error;
    auto config = PortConfig::Read(name, error);
    if (!config) {
        Warn(error);
        return nullptr;
    }
    if (config->kind == TransportKind::Pcsc) {
        return PcscPort::Open(*config);
    }
    if (config->kind == TransportKind::Script) {
        return ScriptPort::Open(*config);
    }
    return SimPort::Open(*config);
}

}  // namespace transport
