#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostLibrary.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "ToolRun.h"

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

    // Puts a new PSAM made with `sicard-sim new --family psam <options>` in
    // the PSAM slot; throws std::runtime_error with sicard-sim's output when
    // it refuses.
    void NewPsam(const std::string& options);

    std::vector<std::string> Messages() const;
    void ClearMessages();

    template <typename Fn>
    Fn Get(const char* name) const { return host_->Get<Fn>(name); }

protected:
    // A path inside the port's folder tree ("ports/COM1/user.json").
    std::string File(const std::string& name) const { return dir_.File(name); }
    // Puts a new card made with `sicard-sim new <options>` in the slot's file.
    void NewCard(const std::string& options, const std::string& file);

    static constexpr const char* kUserFile = "ports/COM1/user.json";
    static constexpr const char* kPsamFile = "ports/COM1/psam.json";

    std::unique_ptr<HostLibrary> host_;

private:
    void Set(const std::string& name, const std::optional<std::string>& value);

    TempDir dir_;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
};
