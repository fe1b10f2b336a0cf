/*
 * Runs atomic writes under storage::AtomicFile's step hook, either to kill them partway or to list
 * the temporaries they create. KilledAt and KilledAtStepCount set a static target, then fork. The
 * child installs KillAtStep or KillAtCount and runs the write, and the parent waits for it and
 * returns its wait status. TemporaryWatch instead installs NoteTemporary in this process and
 * collects results into the shared statics until Stop or destruction removes the hook. A new
 * TemporaryWatch clears what an earlier one has seen.
 */
#include "AtomicWriteProbe.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace atomicwrite {

namespace {

using storage::AtomicFile;

// The step hooks are plain functions, run in a forked child or in this
// process: what they need lies in plain statics.
AtomicFile::Step stopAt = AtomicFile::Step::Created;
int killAtCount = 0;
int stepsSeen = 0;
std::string watchedFolder;
std::string watchedPrefix;
TemporaryWatch::Seen temporariesSeen;

bool KillAtStep(AtomicFile::Step step)
{
    if (step == stopAt)
        ::raise(SIGKILL);
    return true;
}

// Counts every step of every atomic write in the child. With killAtCount 3, SIGKILL lands on the
// third step overall, whichever write it belongs to.
bool KillAtCount(AtomicFile::Step)
{
    if (++stepsSeen == killAtCount)
        ::raise(SIGKILL);
    return true;
}

// Scans the whole folder at each Created step, so a matching temporary still left from an earlier
// write is noted again.
bool NoteTemporary(AtomicFile::Step step)
{
    if (step != AtomicFile::Step::Created)
        return true;
    for (const auto& entry : std::filesystem::directory_iterator(watchedFolder)) {
        const std::string name = entry.path().filename().string();
        struct stat info {};
        // rfind at position 0 tests the prefix. lstat makes S_ISREG reject symlinks, even links to
        // regular files, and the 07777 mask keeps only the permission, setuid, setgid and sticky
        // bits.
        if (name.rfind(watchedPrefix, 0) == 0 && ::lstat(entry.path().c_str(), &info) == 0 &&
            S_ISREG(info.st_mode))
            temporariesSeen.emplace_back(name, info.st_mode & 07777);
    }
    return true;
}

int RunInChild(AtomicFile::StepHook hook, const std::function<void()>& write)
{
    const pid_t child = ::fork();
    // The hook is set only in the child's copy of the process, so the parent's hook is unchanged.
    // _exit skips the child's atexit handlers and static destructors.
    if (child == 0) {
        AtomicFile::SetStepHook(hook);
        write();
        ::_exit(0);
    }
    // Stays 0 if waitpid fails.
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

}  // namespace

std::set<std::string> Entries(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

int KilledAt(AtomicFile::Step step, const std::function<void()>& write)
{
    stopAt = step;
    return RunInChild(KillAtStep, write);
}

int KilledAtStepCount(int count, const std::function<void()>& write)
{
    killAtCount = count;
    // Reset before the fork so the child counts from 1.
    stepsSeen = 0;
    return RunInChild(KillAtCount, write);
}

TemporaryWatch::TemporaryWatch(const std::string& folder, const std::string& prefix)
{
    watchedFolder = folder;
    watchedPrefix = prefix;
    temporariesSeen.clear();
    AtomicFile::SetStepHook(NoteTemporary);
}

TemporaryWatch::~TemporaryWatch()
{
    AtomicFile::SetStepHook(nullptr);
}

TemporaryWatch::Seen TemporaryWatch::Stop()
{
    AtomicFile::SetStepHook(nullptr);
    // Moving out leaves the static valid but unspecified; the next TemporaryWatch clears it.
    return std::move(temporariesSeen);
}

}  // namespace atomicwrite
