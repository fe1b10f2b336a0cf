#pragma once

#include <string>

namespace transport {

// The name of a simulated port's folder under the folder of the simulated
// ports: the port name itself ("COM1"), except where the system reserves
// it for a device (Windows: "COM1-sim").
std::string PortFolderName(const std::string& port);

}  // namespace transport
