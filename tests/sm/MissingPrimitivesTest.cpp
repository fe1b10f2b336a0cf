// Without the Watchdata library the key requests fail with a message; the
// connection itself needs no primitives.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>

#include "ScopedEnv.h"
#include "SmSimulator.h"
#include "TempDir.h"

namespace {

TEST(SmMissingPrimitives, KeyRequestsFailWithAMessage)
{
    // A copy of the card library in a folder without libwdcrwv.so, and a
    // driver path that holds nothing.
    TempDir dir;
    std::filesystem::create_directory(dir.Path() / "empty");
    const std::string copy = dir.File("libTolvarICCard.so");
    std::filesystem::copy_file(SICARD_LIB_DIR "/libTolvarICCard.so", copy);
    ScopedEnv driverPath("SICARD_DRIVER_PATH", dir.File("empty"));
    ScopedEnv ini("SICARD_INI", dir.File("SiCard.ini"));
    ScopedEnv log("SICARD_MESSAGE_LOG", dir.File("messages.log"));

    SmSimulator machine({"--mode", "30"});
    void* library = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto connect = reinterpret_cast<int (*)(const char*, int, int, int)>(
        dlsym(library, "ConnectToHostByParm"));
    auto getKey = reinterpret_cast<int (*)(const char*, const char*, const char*, const char*, char*)>(
        dlsym(library, "GetKeyFromSM"));
    char key[40] = {};
    EXPECT_EQ(connect("127.0.0.1", machine.Port(), 1, 2), 1);
    EXPECT_EQ(getKey("2", "0001", "1122334455667788", nullptr, key), 0);
    dlclose(library);

    std::ifstream in(dir.File("messages.log"));
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line))
        lines.push_back(line);
    EXPECT_EQ(lines, std::vector<std::string>{"plain\t无法加载加密函数库wdcrwv.dll，不能向加密机申请密钥！"});
    EXPECT_TRUE(machine.Requests().empty());
}

}  // namespace
