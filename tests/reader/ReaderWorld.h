#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CardFactory.h"
#include "ScopedEnv.h"
#include "TempDir.h"

// A private world for reader tests: simulated ports in a temporary folder,
// the settings file, the message log, the stand-ins' wire trace and the
// library's command trace, all pointed at by the environment for as long as
// the object lives.
class ReaderWorld {
public:
    ReaderWorld();

    // Puts a new card into the port's user-card or PSAM slot.
    void Insert(const std::string& port, bool psam, const sim::NewCardOptions& options);
    void Insert(const std::string& port, bool psam, sim::CardFamily family);
    // A card of the family whose answer to reset is `atrHex`.
    void InsertWithAtr(const std::string& port, sim::CardFamily family, const std::string& atrHex);
    // Takes the card out of the slot.
    void Remove(const std::string& port, bool psam);
    // The answer to reset of the card in the slot, as upper-case hex.
    std::string AtrOf(const std::string& port, bool psam) const;

    // The texts of the messages shown so far (without their kind).
    std::vector<std::string> Messages() const;
    // The wire-trace lines so far, and those containing `part`.
    std::vector<std::string> Trace() const;
    std::vector<std::string> TraceWith(const std::string& part) const;
    void ClearTrace() const;
    std::string TracePath() const { return dir_.File("trace.log"); }
    // The library's command trace (SICARD_TRACE) so far.
    std::vector<std::string> CommandTrace() const { return Lines(CommandTracePath()); }
    std::string CommandTracePath() const { return dir_.File("commands.log"); }

    std::string IniPath() const { return dir_.File("SiCard.ini"); }
    void WriteIni(const std::string& text) const;
    std::string ReadIni() const;
    std::string PortFolder(const std::string& port) const;

    // Sets an environment variable for the rest of the test.
    void Set(const std::string& name, const std::optional<std::string>& value);

private:
    std::string SlotFile(const std::string& port, bool psam) const;
    static std::vector<std::string> Lines(const std::string& path);

    TempDir dir_;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
};
