// Card images written while processes die: a process killed at any step of
// a write leaves the old image or the new one, whole, and the next load
// removes the temporary it left; temporary files can be neither predicted
// nor redirected, and a living writer's temporary is left alone.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "AtomicWriteProbe.h"
#include "CardFactory.h"
#include "ImageStore.h"
#include "TempDir.h"
#include "file/AtomicFile.h"

namespace {

using atomicwrite::Entries;
using storage::AtomicFile;

sim::CardImage Card(std::uint8_t contents)
{
    sim::NewCardOptions options;
    options.family = sim::CardFamily::Memory;
    options.memory = {contents};
    return sim::CardFactory::Create(options);
}

std::uint8_t Contents(const std::string& path)
{
    return sim::ImageStore::Load(path).memory.data.at(0);
}

// The hook runs in a forked child; a plain static does.
int readyFd = -1;

// Tells the parent that the temporary is written, then waits to be killed.
bool HoldHere(AtomicFile::Step step)
{
    if (step == AtomicFile::Step::Written) {
        (void)!::write(readyFd, "w", 1);
        ::pause();
    }
    return true;
}

// A forked child killed and reaped no later than the end of the scope, so
// that no failed assertion leaves it running.
struct KilledChild {
    pid_t pid;
    explicit KilledChild(pid_t child) : pid(child) {}
    KilledChild(const KilledChild&) = delete;
    KilledChild& operator=(const KilledChild&) = delete;
    ~KilledChild() { Kill(); }

    void Kill()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

TEST(ImageWriteTest, AProcessKilledAtAnyStepLeavesTheOldOrTheNewImageWhole)
{
    using Step = AtomicFile::Step;
    for (Step step : {Step::Created, Step::Written, Step::Synced, Step::Renamed}) {
        SCOPED_TRACE(int(step));
        TempDir dir;
        const std::string path = dir.File("user.json");
        sim::ImageStore::Save(path, Card(0x01));
        const int status =
            atomicwrite::KilledAt(step, [&] { sim::ImageStore::Save(path, Card(0x02)); });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(Contents(path), step == Step::Renamed ? 0x02 : 0x01);
        EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"user.json"});
    }
}

TEST(ImageWriteTest, LoadRemovesOnlyTemporariesThatNoWriterHolds)
{
    TempDir dir;
    const std::string path = dir.File("user.json");
    sim::ImageStore::Save(path, Card(0x01));
    std::ofstream(path + ".tmp.4242") << "left by an earlier version";

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    readyFd = ready[1];
    const pid_t writer = ::fork();
    if (writer == 0) {
        AtomicFile::SetStepHook(HoldHere);
        sim::ImageStore::Save(path, Card(0x02));
        ::_exit(0);
    }
    // Only the writer holds the pipe's writing end now: should it die before
    // its step, the read below ends instead of waiting for ever.
    ::close(ready[1]);
    KilledChild held{writer};
    char byte = 0;
    const ssize_t got = ::read(ready[0], &byte, 1);
    ::close(ready[0]);
    ASSERT_EQ(got, 1) << "the writer died before holding its written temporary";
    EXPECT_EQ(Contents(path), 0x01);
    EXPECT_EQ(Entries(dir.Path()).size(), 2u) << "the living writer's temporary must stay";
    EXPECT_EQ(Entries(dir.Path()).count("user.json.tmp.4242"), 0u);

    held.Kill();
    EXPECT_EQ(Contents(path), 0x01);
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"user.json"});
}

TEST(ImageWriteTest, TemporariesArePrivateUnpredictableAndFollowNoLink)
{
    TempDir dir;
    const std::string path = dir.File("user.json");
    sim::ImageStore::Save(path, Card(0x01));
    // A link planted where a writer naming its temporary after its process
    // id would write: it must not carry the image elsewhere.
    const std::string victim = dir.File("victim");
    std::ofstream(victim) << "untouched";
    ASSERT_EQ(::symlink(victim.c_str(), (path + ".tmp." + std::to_string(::getpid())).c_str()), 0);

    atomicwrite::TemporaryWatch watch(dir.Path().string(), "user.json.tmp.");
    sim::ImageStore::Save(path, Card(0x02));
    sim::ImageStore::Save(path, Card(0x03));
    const atomicwrite::TemporaryWatch::Seen temporariesSeen = watch.Stop();

    EXPECT_EQ(ReadFile(victim), "untouched");
    EXPECT_EQ(Contents(path), 0x03);
    ASSERT_EQ(temporariesSeen.size(), 2u);
    EXPECT_NE(temporariesSeen[0].first, temporariesSeen[1].first);
    for (const auto& [name, mode] : temporariesSeen) {
        EXPECT_EQ(mode, 0600u) << name;
        EXPECT_EQ(name.find(std::to_string(::getpid())), std::string::npos) << name;
    }
}

}  // namespace
