// A maker's library that cannot be loaded: the operator gets the one
// message of the failed operation, and the library and the folders searched
// are named in the command trace and, on a terminal, on the line after it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScopedEnv.h"
#include "TempDir.h"

namespace {

using Strings = std::vector<std::string>;

Strings Lines(const std::string& path)
{
    Strings lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool Has(const std::string& line, const std::string& part)
{
    return line.find(part) != std::string::npos;
}

// The card library alone in a folder of its own, the makers' libraries in
// none of the folders searched, a CRET reader configured on COM1.
class MissingMakerLibrary : public testing::Test {
protected:
    MissingMakerLibrary()
    {
        std::filesystem::create_directories(dir.File("host"));
        std::filesystem::create_directories(dir.File("drivers"));
        std::filesystem::copy_file(SICARD_LIB_DIR "/libTolvarICCard.so", Library());
        std::ofstream(dir.File("SiCard.ini")) << "[READER]\nPORT=COM1\nREADERTYPE=2\n";
    }

    std::string Library() const { return dir.File("host/libTolvarICCard.so"); }

    // Runs OpenPort in a host process; its exit status.
    int OpenPortIn(const std::string& mode)
    {
        const std::string command = std::string(SICARD_BIN_DIR) + "/reader_open_probe " +
                                    Library() + " " + mode + " >" + dir.File("out") + " 2>" +
                                    dir.File("err");
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The line that names libcr32.so and every folder searched.
    static bool NamesTheReaderLibrary(const std::string& line, const TempDir& dir)
    {
        return Has(line, "libcr32.so not loaded: searched " + dir.File("drivers") + ", " +
                             dir.File("host") + ", then the system's library path");
    }

    TempDir dir;
    ScopedEnv ini{"SICARD_INI", dir.File("SiCard.ini")};
    ScopedEnv path{"SICARD_DRIVER_PATH", dir.File("drivers")};
    ScopedEnv log{"SICARD_MESSAGE_LOG", dir.File("messages.log")};
    ScopedEnv trace{"SICARD_TRACE", dir.File("trace.log")};
    ScopedEnv sim{"SICARD_SIM_DIR", dir.File("ports")};
};

TEST_F(MissingMakerLibrary, OnATerminalTheMessageIsFollowedByTheLibraryAndTheFoldersSearched)
{
    EXPECT_EQ(OpenPortIn("headless"), 0);

    const Strings err = Lines(dir.File("err"));
    ASSERT_GE(err.size(), 2u);
    EXPECT_EQ(err[0], "TolvarICCard: 打开端口失败！");
    int named = 0, primitives = 0;
    for (std::size_t i = 1; i < err.size(); ++i) {
        EXPECT_TRUE(Has(err[i], "TolvarICCard: lib") && Has(err[i], ".so not loaded: searched "))
            << err[i];
        named += NamesTheReaderLibrary(err[i], dir) ? 1 : 0;
        primitives += Has(err[i], "libwdcrwv.so not loaded") ? 1 : 0;
    }
    EXPECT_EQ(named, 1);
    // Looked for more than once (the card work and the reader both need it),
    // it is named once.
    EXPECT_EQ(primitives, 1);
    EXPECT_EQ(Lines(dir.File("messages.log")), Strings{"plain\t打开端口失败！"});

    int traced = 0;
    for (const std::string& line : Lines(dir.File("trace.log")))
        traced += NamesTheReaderLibrary(line, dir) ? 1 : 0;
    EXPECT_EQ(traced, 1);
}

TEST_F(MissingMakerLibrary, AHostFrontEndStillGetsOneMessage)
{
    EXPECT_EQ(OpenPortIn("callbacks"), 0);

    EXPECT_EQ(Lines(dir.File("out")), Strings{"message: 打开端口失败！"});
    EXPECT_EQ(Lines(dir.File("messages.log")), Strings{"plain\t打开端口失败！"});
    EXPECT_TRUE(Lines(dir.File("err")).empty());
    int traced = 0;
    for (const std::string& line : Lines(dir.File("trace.log")))
        traced += NamesTheReaderLibrary(line, dir) ? 1 : 0;
    EXPECT_EQ(traced, 1);
}

}  // namespace
