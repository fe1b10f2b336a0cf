// The library as a host application sees it: loaded with dlopen, called
// through its exported names, talking to the operator through the host's
// front end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "HostLibrary.h"
#include "ScopedEnv.h"
#include "TempDir.h"

namespace {

using NoArgs = int (*)();
using CreateDFFn = int (*)(int, const char*, const char*, const char*, unsigned short);

TEST(HostLoad, ACardOperationRightAfterLoadAsksForThePortToBeOpened)
{
    HostLibrary library;
    auto createDF = library.Get<CreateDFFn>("CreateDF");
    ASSERT_NE(createDF, nullptr);
    // No port has been opened. The call returns 0 with one plain message, and the null and odd
    // arguments change nothing.
    EXPECT_EQ(createDF(0, nullptr, "3F00", "7378312E73682E", 0x33), 0);
    ASSERT_EQ(library.messages.size(), 1u);
    EXPECT_EQ(library.messages[0].text, "读卡器未初始化，请执行打开端口操作!");
    EXPECT_EQ(library.messages[0].kind, TOLVAR_MESSAGE_PLAIN);
}

TEST(HostLoad, EveryCardOperationWithoutAPortFailsWithOneMessage)
{
    HostLibrary library;
    char out[64] = {};
    unsigned char bytes[256] = {};
    // The elements of a braced list are evaluated left to right, so results[i] and messages[i]
    // come from the same call.
    const int results[] = {
        library.Get<int (*)(const char*)>("AllAuth")("00112233445566778899AABBCCDDEEFF"),
        library.Get<int (*)(const char*)>("InitCard")("00112233445566778899AABBCCDDEEFF"),
        library.Get<int (*)(const char*, char*)>("GetBalance")("02", out),
        library.Get<int (*)(int, const char*, const char*, unsigned char*)>("ReadEF")(
            1, "0000", "06", bytes),
        library.Get<int (*)(const char*, char*)>("GetResetInfo")("111111111111", out),
    };
    ASSERT_EQ(library.messages.size(), std::size(results));
    for (std::size_t i = 0; i < std::size(results); ++i) {
        EXPECT_EQ(results[i], 0);
        EXPECT_EQ(library.messages[i].text, "读卡器未初始化，请执行打开端口操作!");
    }
}

TEST(HostLoad, VersionIsTheProjectVersion)
{
    HostLibrary library;
    auto version = library.Get<const char* (*)()>("TolvarVersion");
    ASSERT_NE(version, nullptr);
    // TOLVAR_TEST_VERSION is supplied to the test build, so the string returned must match the
    // project version exactly.
    EXPECT_STREQ(version(), TOLVAR_TEST_VERSION);
}

TEST(HostLoad, MessagesAreAppendedToTheMessageLog)
{
    TempDir dir;
    const std::string log = dir.File("messages.log");
    // The variable is set before the library is created and stays set for the whole test.
    ScopedEnv env("SICARD_MESSAGE_LOG", log);
    HostLibrary library;
    library.Get<NoArgs>("CreateED")();
    library.Get<NoArgs>("ClearCard")();

    std::ifstream in(log);
    std::string first, second, third;
    std::getline(in, first);
    std::getline(in, second);
    // Each message becomes one line: its kind, a tab, then the text. Two failing calls give
    // exactly two lines, and the third getline must fail.
    EXPECT_EQ(first, "plain\t读卡器未初始化，请执行打开端口操作!");
    EXPECT_EQ(second, "plain\t读卡器未初始化，请执行打开端口操作!");
    EXPECT_FALSE(std::getline(in, third));
}

TEST(HostLoad, WithoutAHostFrontEndMessagesGoToStandardError)
{
    HostLibrary library;
    // Passing null removes the host front end.
    library.Get<int (*)(const TolvarOperatorUi*)>("TolvarSetOperatorUi")(nullptr);
    // Capture starts only after the front end is removed, so only CreateED's output is checked.
    // The recording in library.messages must stay empty.
    testing::internal::CaptureStderr();
    EXPECT_EQ(library.Get<NoArgs>("CreateED")(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("读卡器未初始化，请执行打开端口操作!"), std::string::npos) << err;
    EXPECT_TRUE(library.messages.empty());
}

TEST(HostLoad, AFrontEndWithoutAMessageCallbackIsRefused)
{
    HostLibrary library;
    // The message callback is the second field. With it null, TolvarSetOperatorUi refuses and
    // returns 0.
    TolvarOperatorUi incomplete{nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(library.Get<int (*)(const TolvarOperatorUi*)>("TolvarSetOperatorUi")(&incomplete), 0);
}

}  // namespace
