#pragma once

#include <memory>
#include <string>
#include <vector>

#include "HostLibrary.h"
#include "ScopedEnv.h"
#include "TempDir.h"

// The card library loaded as a host without a user interface of its own
// loads it (no callbacks registered) in a graphical session, with the
// desktop front end chosen, the settings file and the message log in a
// fresh folder.
class DesktopHost {
public:
    DesktopHost();

    template <typename Fn>
    Fn Get(const char* name) const { return host_->Get<Fn>(name); }

    std::string Settings() const;  // the settings file's contents, "" when missing
    std::vector<std::string> Log() const;  // the message log's lines
    std::string Folder() const { return dir_.Path().string(); }

private:
    TempDir dir_;
    ScopedEnv ui_;
    ScopedEnv ini_;
    ScopedEnv log_;
    std::unique_ptr<HostLibrary> host_;
};
