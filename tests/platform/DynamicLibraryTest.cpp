// Makers' libraries are found by the names the Windows build used.
#include <gtest/gtest.h>

#include "RecordingFrontEnd.h"
#include "ScopedEnv.h"
#include "ScriptedReader.h"
#include "TempDir.h"
#include "platform/DynamicLibrary.h"

namespace {

using platform::DynamicLibrary;

TEST(DynamicLibrary, MapsWindowsNamesToSharedObjects)
{
    // The mapping lowercases the whole name, drops a ".dll" suffix in any case, and adds "lib" in
    // front and ".so" at the end; a name without a suffix, like genecos, only gains the prefix and
    // the ending.
    EXPECT_EQ(DynamicLibrary::LinuxFileName("WDCRWV.dll"), "libwdcrwv.so");
    EXPECT_EQ(DynamicLibrary::LinuxFileName("wdcrwv.dll"), "libwdcrwv.so");
    EXPECT_EQ(DynamicLibrary::LinuxFileName("Mwic_32.dll"), "libmwic_32.so");
    EXPECT_EQ(DynamicLibrary::LinuxFileName("CRET_COS.DLL"), "libcret_cos.so");
    EXPECT_EQ(DynamicLibrary::LinuxFileName("genecos"), "libgenecos.so");
}

TEST(DynamicLibrary, FindsALibraryOnTheDriverPathByItsWindowsName)
{
    TempDir empty;
    // The empty directory comes first, so the lookup has to move past a directory without the
    // library on to SICARD_LIB_DIR; entries are separated by colons.
    ScopedEnv path("SICARD_DRIVER_PATH", empty.Path().string() + ":" + SICARD_LIB_DIR);
    DynamicLibrary upper("WDCRWV.dll");
    DynamicLibrary lower("wdcrwv.dll");
    ASSERT_TRUE(upper.IsLoaded());
    ASSERT_TRUE(lower.IsLoaded());
    EXPECT_NE(upper.Symbol("TripleDES"), nullptr);
    // An export the library lacks gives a null address instead of a failure.
    EXPECT_EQ(upper.Symbol("NoSuchFunction"), nullptr);
}

TEST(DynamicLibrary, AMissingLibraryGivesNullHandlesAndAddresses)
{
    TempDir empty;
    ScopedEnv path("SICARD_DRIVER_PATH", empty.Path().string());
    DynamicLibrary missing("nosuchmaker.dll");
    EXPECT_FALSE(missing.IsLoaded());
    // Symbol on a library that never loaded also answers null.
    EXPECT_EQ(missing.Symbol("CT_open"), nullptr);
}

// A reader whose primitives library is missing refuses command strings
// instead of crashing on a null function.
TEST(DynamicLibrary, AReaderWithoutItsPrimitivesFailsCleanly)
{
    TempDir empty;
    ScopedEnv path("SICARD_DRIVER_PATH", empty.Path().string());
    RecordingFrontEnd::Guard recorder;
    ScriptedReader reader;
    // With nothing on the driver path, CHexToBin is already null right after construction.
    ASSERT_EQ(reader.CHexToBin, nullptr);
    std::uint8_t length = 0;
    std::uint8_t response[256] = {};
    // 0xFFFF is the refusal, and reader.sent stays empty, so no command reached the reader.
    EXPECT_EQ(reader.SendCommands(1, "01050084000008", &length, response), 0xFFFF);
    EXPECT_TRUE(reader.sent.empty());
}

}  // namespace
