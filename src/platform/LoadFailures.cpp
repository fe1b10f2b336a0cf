/*
 * Collects library load failures in one process-wide list guarded by one mutex: Report writes each
 * text to the command trace and queues it, and Take hands the whole queue over and leaves it
 * empty.
 */
#include "LoadFailures.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "trace/TraceFile.h"

namespace platform {
namespace {

constexpr std::size_t kKeptFailures = 8;

std::mutex& FailuresLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<std::string>& PendingFailures()
{
    static std::vector<std::string> failures;
    return failures;
}

}  // namespace

void LoadFailures::Report(const std::string& text)
{
    TraceFile::Commands().Append(text);

    const std::lock_guard<std::mutex> guard(FailuresLock());
    auto& pending = PendingFailures();
    if (std::find(pending.begin(), pending.end(), text) != pending.end())
        return;
    // A ninth distinct text drops the oldest, so the list never holds more than eight; a repeated
    // text is traced again but not queued twice.
    if (pending.size() == kKeptFailures)
        pending.erase(pending.begin());
    pending.push_back(text);
}

std::vector<std::string> LoadFailures::Take()
{
    const std::lock_guard<std::mutex> guard(FailuresLock());
    return std::exchange(PendingFailures(), {});
}

}  // namespace platform
