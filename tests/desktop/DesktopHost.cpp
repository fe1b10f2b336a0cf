/*
 * Runs the card library as a host with no callbacks registered, with the desktop front end chosen
 * and its settings file and message log in a fresh temporary folder, and reads both back for the
 * tests.
 */
#include "DesktopHost.h"

#include <fstream>

// dir_ is declared before the ScopedEnv members, so it already exists when their paths are built
// from it.
DesktopHost::DesktopHost()
    : ui_("SICARD_UI", "desktop"),
      ini_("SICARD_INI", dir_.File("SiCard.ini")),
      log_("SICARD_MESSAGE_LOG", dir_.File("messages.log")),
      host_(std::make_unique<HostLibrary>())
{
    // HostLibrary answers through its own callbacks; this host has none.
    host_->Get<int (*)(const TolvarOperatorUi*)>("TolvarSetOperatorUi")(nullptr);
}

std::string DesktopHost::Settings() const
{
    return ReadFile(dir_.File("SiCard.ini"));
}

std::vector<std::string> DesktopHost::Log() const
{
    std::ifstream in(dir_.File("messages.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
