// The new IK of SetKeyToSM in the settings file: the index, the length and
// the value land together, so a process killed while storing them leaves
// the old IK or the new one, never a new index with the old value; a path
// that is not a regular file is refused with the one message, at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "AtomicWriteProbe.h"
#include "Oracle.h"
#include "RecordingFrontEnd.h"
#include "ScopedEnv.h"
#include "SmHostFixture.h"
#include "SmSimulator.h"
#include "TempDir.h"
#include "file/AtomicFile.h"
#include "platform/PrivateProfile.h"
#include "sm/SMWork.h"

namespace {

constexpr const char* kIniWrite = "写INI文件失败！";

std::string IkValue(char index)
{
    return oracle::IkUnderLinkKey(index);
}

using IkStore = SmHostFixture;

TEST_F(IkStore, APathThatIsNoRegularFileIsRefusedWithOneMessage)
{
    SmSimulator machine({"--mode", "56"});
    ASSERT_EQ(ConnectByParm(machine.Port(), 2, 2), 1);
    library.questionAnswer = TOLVAR_ANSWER_OK;
    const std::string path = dir.File("SiCard.ini");
    // A FIFO must neither block the call nor be replaced.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(SetKeyToSM("2", "12345678"), 0);
    EXPECT_TRUE(std::filesystem::is_fifo(path));
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_EQ(SetKeyToSM("2", "12345678"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(Messages(), (std::vector<std::string>{sm_text::kAskACard, kIniWrite,
                                                    sm_text::kAskACard, kIniWrite}));
}

TEST(IkStoreKilled, TheFileHoldsTheOldIkOrTheNewOneWhole)
{
    SmSimulator machine({"--mode", "56"});
    TempDir dir;
    const std::string path = dir.File("SiCard.ini");
    ScopedEnv ini("SICARD_INI", path);
    const std::string before =
        "[SM]\nIKINDEX=1\nIKLENGTH=32\nIKVALUE=" + IkValue('1') + "\n[READER]\nPORT=COM1\n";
    bool completed = false;
    // The child counts the steps of the file writes and dies at one of them.
    for (int killAtStep = 1; !completed && killAtStep <= 16; ++killAtStep) {
        SCOPED_TRACE(killAtStep);
        std::ofstream(path, std::ios::trunc) << before;
        const int status = atomicwrite::KilledAtStepCount(killAtStep, [&] {
            RecordingFrontEnd::Guard recorder;
            recorder->questionAnswer = TOLVAR_ANSWER_OK;
            SMWork work;
            const bool stored = work.ConnectToHostByParm("127.0.0.1", machine.Port(), 2, 2) == 1 &&
                                work.SetKeyToSM("2", "12345678") == 1;
            _exit(stored ? 0 : 1);
        });
        completed = WIFEXITED(status);
        if (completed)
            EXPECT_EQ(WEXITSTATUS(status), 0);
        else
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const platform::PrivateProfile profile(path);
        const std::string index = profile.GetString("SM", "IKINDEX", "", 2);
        const std::string value = profile.GetString("SM", "IKVALUE", "", 256);
        EXPECT_TRUE((index == "1" && value == IkValue('1')) || (index == "2" && value == IkValue('2')))
            << index << " " << value;
        EXPECT_EQ(index == "2", completed || killAtStep == 4);  // renamed, then killed
        EXPECT_EQ(profile.GetInt("SM", "IKLENGTH", -1), 32);
        EXPECT_EQ(profile.GetString("READER", "PORT", "", 5), "COM1");
        EXPECT_EQ(atomicwrite::Entries(dir.Path()), std::set<std::string>{"SiCard.ini"})
            << "a temporary outlived the next read";
    }
    EXPECT_TRUE(completed);
}

}  // namespace
