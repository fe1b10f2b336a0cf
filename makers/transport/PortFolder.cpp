/*
 * A simulated port's folder takes the port's name unchanged.
 */
#include "PortFolder.h"

namespace transport {

std::string PortFolderName(const std::string& port) { return port; }

}  // namespace transport
