#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostLibrary.h"
#include "ScopedEnv.h"
#include "TempDir.h"

// A counter on simulated devices: a user card and a PSAM in port COM1 (sim
// transport), made with sicard-sim as an operator would, and the card
// library loaded as a host loads it.
class SimulatedCounter {
public:
    SimulatedCounter();
    ~SimulatedCounter();

    // Puts a new card made with `sicard-sim new <options>` in the user-card
    // slot, or in the PSAM slot.
    void NewUserCard(const std::string& options);
    void NewPsam(const std::string& options);
    // As NewUserCard and NewPsam, false when sicard-sim refuses the options.
    bool TryNewCards(const std::string& userOptions, const std::string& psamOptions);
    // Loads the library and opens the port; Start also resets the user card.
    void Open();
    void Start();
    int Reset();

    std::vector<std::string> Messages() const;
    void ClearMessages();
    // True when a message reports that the card does not know a command.
    bool CommandUnknown() const;

    template <typename Fn>
    Fn Get(const char* name) const { return host_->Get<Fn>(name); }

private:
    void Set(const std::string& name, const std::optional<std::string>& value);
    void NewCard(const std::string& options, const std::string& file);

    TempDir dir_;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
    std::unique_ptr<HostLibrary> host_;
};
