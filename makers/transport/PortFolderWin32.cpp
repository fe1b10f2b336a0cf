// Windows reserves the names COM1 to COM9 (with any extension, in every
// folder) for serial devices, so no folder can carry a port's plain name.
#include "PortFolder.h"

namespace transport {

std::string PortFolderName(const std::string& port) { return port + "-sim"; }

}  // namespace transport
