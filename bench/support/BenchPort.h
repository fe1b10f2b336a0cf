#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HostLibrary.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "WireTime.h"

// The card library loaded as a host loads it, on port COM1 of a Watchdata
// reader whose cards live in a fresh folder, made with sicard-sim as an
// operator makes them. The transport is chosen at construction: "mem"
// (the cards in memory, nothing written back), "sim" or "pcsc". Failures
// throw std::runtime_error with what went wrong. It shares the tests' pieces
// that need no GoogleTest (the library host, the folders, sicard-sim run
// through ToolRun) but is not the tests' SimulatedPort: that one checks each
// step with GoogleTest's assertions, which the benchmark programs do not
// link, and always runs on the sim transport.
class BenchPort {
public:
    explicit BenchPort(const std::string& transport);
    ~BenchPort();
    BenchPort(const BenchPort&) = delete;
    BenchPort& operator=(const BenchPort&) = delete;

    // Runs "sicard-sim new <options> --force" for the card in a slot
    // ("user.json" or "psam.json").
    void MakeCard(const std::string& slotFile, const std::string& options) const;
    std::string CardPath(const std::string& slotFile) const;
    // Bytes of the answer to reset of a card made here.
    std::size_t AtrLength(const std::string& slotFile) const;

    // Loads the library (once).
    void Load();
    // Loads the library, opens the port and resets the user card.
    void Open();
    // Closes and opens the port again: on the mem transport the cards are
    // what their files hold again.
    void Reopen();

    template <typename Fn>
    Fn Get(const char* name) const { return host_->Get<Fn>(name); }
    // The messages shown since the last call, joined, then forgotten.
    std::string TakeMessages();

    // Runs `call` once with the reader stand-in's trace on and gives the
    // exchanges it made; throws when the call returns anything but 1.
    std::vector<wire::Exchange> Capture(const std::function<int()>& call);

private:
    void Set(const std::string& name, const char* value);

    TempDir dir_;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
    std::unique_ptr<HostLibrary> host_;
};

// Throws std::runtime_error with `what` and the library's messages unless
// the export returned 1.
void Require(int result, const std::string& what, BenchPort& port);
