#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "file/AtomicFile.h"

// Probes of the atomic file writes (storage::AtomicFile) behind the card
// images and the settings file: writes killed at one of their steps, the
// temporaries they create, and what a folder holds afterwards.
namespace atomicwrite {

// The names of the entries of `folder`.
std::set<std::string> Entries(const std::filesystem::path& folder);

// Runs `write` in a forked child that SIGKILL stops at `step` of its first
// atomic write; the child exits 0 should `write` return. Returns the
// child's wait status.
int KilledAt(storage::AtomicFile::Step step, const std::function<void()>& write);

// Runs `write` in a forked child that SIGKILL stops at the `count`th step
// (from 1) of its atomic writes, counted over all of them; the child exits
// 0 should `write` return. Returns the child's wait status.
int KilledAtStepCount(int count, const std::function<void()>& write);

// The temporaries (name and permission bits) that atomic writes create in
// one folder under names beginning with one prefix: regular files only,
// noted as each write creates its own. Watches from construction to Stop
// or destruction.
class TemporaryWatch {
public:
    using Seen = std::vector<std::pair<std::string, mode_t>>;

    TemporaryWatch(const std::string& folder, const std::string& prefix);
    ~TemporaryWatch();
    TemporaryWatch(const TemporaryWatch&) = delete;
    TemporaryWatch& operator=(const TemporaryWatch&) = delete;

    // Stops watching; returns what was seen.
    Seen Stop();
};

}  // namespace atomicwrite
