// The settings file behaves as the Windows private-profile functions did,
// and keeps its key material private.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "ScopedEnv.h"
#include "TempDir.h"
#include "platform/PrivateProfile.h"

namespace {

using platform::PrivateProfile;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class PrivateProfileTest : public testing::Test {
protected:
    TempDir dir;
    std::string path = dir.File("SiCard.ini");
    PrivateProfile profile{path};
};

TEST_F(PrivateProfileTest, ReadsSectionsAndKeysWithoutRegardToCase)
{
    WriteAll(path, "; settings\n[reader]\n  Port =  COM2  \nreadertype=3\n[SM]\nIP=127.0.0.1\n");
    EXPECT_EQ(profile.GetString("READER", "PORT", "", 5), "COM2");
    EXPECT_EQ(profile.GetInt("READER", "READERTYPE", 0), 3);
    EXPECT_EQ(profile.GetString("sm", "ip", "", 16), "127.0.0.1");
}

TEST_F(PrivateProfileTest, MissingKeysSectionsAndFilesGiveTheDefaults)
{
    EXPECT_EQ(profile.GetString("READER", "PORT", "none", 5), "none");
    EXPECT_EQ(profile.GetInt("READER", "READERTYPE", 7), 7);
    WriteAll(path, "[READER]\nPORT=COM1\n[SM]\nREADERTYPE=2\n");
    EXPECT_EQ(profile.GetInt("READER", "READERTYPE", 0), 0);  // only in another section
    EXPECT_EQ(profile.GetInt("SM", "PORT", -1), -1);
}

TEST_F(PrivateProfileTest, ValuesAreCutToTheCallersBuffer)
{
    WriteAll(path, "[READER]\nPORT=COM1XYZ\n");
    EXPECT_EQ(profile.GetString("READER", "PORT", "", 5), "COM1");
    EXPECT_EQ(profile.GetString("READER", "PORT", "", 1), "");
}

TEST_F(PrivateProfileTest, IntegersAreReadAsDecimalWithSign)
{
    struct Case {
        const char* value;
        int expected;
    } cases[] = {{"12", 12}, {"-1", -1}, {"+4", 4}, {"3abc", 3}, {"abc", 0}, {"", 0},
                 {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
    for (const Case& c : cases) {
        WriteAll(path, std::string("[SM]\nPORT=") + c.value + "\n");
        EXPECT_EQ(profile.GetInt("SM", "PORT", 55), c.expected) << c.value;
    }
}

TEST_F(PrivateProfileTest, AWriteReplacesTheKeyInPlaceAndKeepsEveryOtherLine)
{
    const std::string before =
        "; operator settings\n[Reader]\nport=COM1\n# a note\nREADERTYPE=0\n\n[Other]\nx = 1\n";
    WriteAll(path, before);
    ASSERT_TRUE(profile.WriteString("READER", "PORT", "USB2"));
    EXPECT_EQ(ReadAll(path),
              "; operator settings\n[Reader]\nport=USB2\n# a note\nREADERTYPE=0\n\n[Other]\nx = 1\n");
}

TEST_F(PrivateProfileTest, ANewKeyJoinsItsSectionAndANewSectionGoesAtTheEnd)
{
    WriteAll(path, "[READER]\nPORT=COM1\n\n[X]\ny=2\n");
    ASSERT_TRUE(profile.WriteString("reader", "READERTYPE", "1"));
    ASSERT_TRUE(profile.WriteString("SM", "IKVALUE", "00112233"));
    EXPECT_EQ(ReadAll(path),
              "[READER]\nPORT=COM1\nREADERTYPE=1\n\n[X]\ny=2\n[SM]\nIKVALUE=00112233\n");
    EXPECT_EQ(profile.GetString("SM", "IKVALUE", "", 256), "00112233");
}

TEST_F(PrivateProfileTest, WindowsLineEndingsArePreserved)
{
    WriteAll(path, "[READER]\r\nPORT=COM1\r\n");
    ASSERT_TRUE(profile.WriteString("READER", "READERTYPE", "2"));
    EXPECT_EQ(ReadAll(path), "[READER]\r\nPORT=COM1\r\nREADERTYPE=2\r\n");
}

TEST_F(PrivateProfileTest, FilesAreCreatedPrivateAndStayPrivate)
{
    ASSERT_FALSE(profile.Exists());
    ASSERT_TRUE(profile.CreateEmpty());
    ASSERT_TRUE(profile.Exists());
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 0);

    const std::string other = dir.File("sub/dir/SiCard.ini");
    PrivateProfile nested(other);
    ASSERT_TRUE(nested.WriteString("SM", "IKVALUE", "AA"));
    ASSERT_EQ(stat(other.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PrivateProfileTest, TheWriteLeavesNoTemporaryFileBehind)
{
    ASSERT_TRUE(profile.WriteString("READER", "PORT", "COM3"));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(PrivateProfilePath, FollowsTheEnvironment)
{
    {
        ScopedEnv ini("SICARD_INI", "/tmp/custom.ini");
        EXPECT_EQ(PrivateProfile::SettingsPath(), "/tmp/custom.ini");
    }
    ScopedEnv ini("SICARD_INI", std::nullopt);
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/tmp/cfg");
        EXPECT_EQ(PrivateProfile::SettingsPath(), "/tmp/cfg/SiCard.ini");
    }
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", "/home/operator");
    EXPECT_EQ(PrivateProfile::SettingsPath(), "/home/operator/.config/SiCard.ini");
}

}  // namespace
