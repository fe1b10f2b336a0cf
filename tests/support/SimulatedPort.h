#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostLibrary.h"
#include "ScopedEnv.h"
#include "TempDir.h"

// A reader on simulated devices: port COM1 on the sim transport in a fresh
// folder, a settings file naming it (Watchdata reader unless told), cards
// made and inspected with sicard-sim as an operator would, and the card
// library loaded as a host loads it. The port is closed when the object goes.
class SimulatedPort {
public:
    SimulatedPort();
    ~SimulatedPort();
    SimulatedPort(const SimulatedPort&) = delete;
    SimulatedPort& operator=(const SimulatedPort&) = delete;

    // Names the reader model (READERTYPE 0 Mingwah, 1 Watchdata, 2 CRET,
    // 3 TECSUN) in the settings file; the next Open uses it.
    void UseReaderModel(int type);
    // Loads the library and opens the port; Start also resets the user card.
    void Open();
    void Start();
    // Resets the card in the user-card slot; the export's result.
    int Reset();

    std::vector<std::string> Messages() const;
    void ClearMessages();

    template <typename Fn>
    Fn Get(const char* name) const { return host_->Get<Fn>(name); }

protected:
    // Runs sicard-sim with the arguments (a shell command line's tail, so
    // " 2>&1" may be added) and returns what it printed; throws
    // std::runtime_error with that output when it fails.
    std::string SimTool(const std::string& arguments) const;
    // A path inside the port's folder tree ("ports/COM1/user.json").
    std::string File(const std::string& name) const { return dir_.File(name); }

    std::unique_ptr<HostLibrary> host_;

private:
    void Set(const std::string& name, const std::optional<std::string>& value);

    TempDir dir_;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
};
