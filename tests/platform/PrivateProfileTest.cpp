// The settings file behaves as the Windows private-profile functions did,
// and keeps its key material private.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <utility>
#include <vector>

#include "AtomicWriteProbe.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "file/AtomicFile.h"
#include "platform/PrivateProfile.h"

namespace {

using atomicwrite::Entries;
using platform::PrivateProfile;

void WriteAll(const std::string& path, const std::string& text)
{
    // The stream opens in binary mode and replaces any earlier contents, so \r\n endings and
    // byte-order marks land exactly as given.
    std::ofstream(path, std::ios::binary) << text;
}

// Each test gets its own temporary directory, with the profile at SiCard.ini inside it, a file
// that does not exist until a test writes it. The members must stay in this order, since each
// initializer uses the member before it.
class PrivateProfileTest : public testing::Test {
protected:
    TempDir dir;
    std::string path = dir.File("SiCard.ini");
    PrivateProfile profile{path};
};

TEST_F(PrivateProfileTest, ReadsSectionsAndKeysWithoutRegardToCase)
{
    // Section and key names match whatever their case, spaces around keys and values are trimmed,
    // and the line starting with ";" is skipped.
    WriteAll(path, "; settings\n[reader]\n  Port =  COM2  \nreadertype=3\n[SM]\nIP=127.0.0.1\n");
    // The last argument is the caller's buffer size: 5 leaves room for "COM2" and its terminator.
    EXPECT_EQ(profile.GetString("READER", "PORT", "", 5), "COM2");
    EXPECT_EQ(profile.GetInt("READER", "READERTYPE", 0), 3);
    EXPECT_EQ(profile.GetString("sm", "ip", "", 16), "127.0.0.1");
}

TEST_F(PrivateProfileTest, MissingKeysSectionsAndFilesGiveTheDefaults)
{
    EXPECT_EQ(profile.GetString("READER", "PORT", "none", 5), "none");
    EXPECT_EQ(profile.GetInt("READER", "READERTYPE", 7), 7);
    WriteAll(path, "[READER]\nPORT=COM1\n[SM]\nREADERTYPE=2\n");
    // A key found only under another section does not count.
    EXPECT_EQ(profile.GetInt("READER", "READERTYPE", 0), 0);  // only in another section
    EXPECT_EQ(profile.GetInt("SM", "PORT", -1), -1);
}

TEST_F(PrivateProfileTest, ValuesAreCutToTheCallersBuffer)
{
    WriteAll(path, "[READER]\nPORT=COM1XYZ\n");
    // The size counts the terminating null, so 5 keeps four characters and 1 keeps none.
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
    // A key that is present gives a number rather than the default 55: leading digits only, 0 when
    // there are none, and overflow clamps to the int range, so 99999999999 reads as 2147483647.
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
    // Only the value on the matching line changes; the key's spelling "port", the comments, the
    // blank line and the other section stay byte for byte.
    ASSERT_TRUE(profile.WriteString("READER", "PORT", "USB2"));
    EXPECT_EQ(ReadFile(path),
              "; operator settings\n[Reader]\nport=USB2\n# a note\nREADERTYPE=0\n\n[Other]\nx = 1\n");
}

TEST_F(PrivateProfileTest, ANewKeyJoinsItsSectionAndANewSectionGoesAtTheEnd)
{
    WriteAll(path, "[READER]\nPORT=COM1\n\n[X]\ny=2\n");
    // The new key lands at the end of its section's lines, ahead of the blank line; the missing
    // section SM is appended at the end of the file with its key under it.
    ASSERT_TRUE(profile.WriteString("reader", "READERTYPE", "1"));
    ASSERT_TRUE(profile.WriteString("SM", "IKVALUE", "00112233"));
    EXPECT_EQ(ReadFile(path),
              "[READER]\nPORT=COM1\nREADERTYPE=1\n\n[X]\ny=2\n[SM]\nIKVALUE=00112233\n");
    EXPECT_EQ(profile.GetString("SM", "IKVALUE", "", 256), "00112233");
}

TEST_F(PrivateProfileTest, WindowsLineEndingsArePreserved)
{
    // A file whose lines end in \r\n gets \r\n on the added line as well.
    WriteAll(path, "[READER]\r\nPORT=COM1\r\n");
    ASSERT_TRUE(profile.WriteString("READER", "READERTYPE", "2"));
    EXPECT_EQ(ReadFile(path), "[READER]\r\nPORT=COM1\r\nREADERTYPE=2\r\n");
}

TEST_F(PrivateProfileTest, FilesAreCreatedPrivateAndStayPrivate)
{
    ASSERT_FALSE(profile.Exists());
    // CreateEmpty makes a zero-byte file with mode 0600.
    ASSERT_TRUE(profile.CreateEmpty());
    ASSERT_TRUE(profile.Exists());
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 0);

    const std::string other = dir.File("sub/dir/SiCard.ini");
    PrivateProfile nested(other);
    // The missing parent directories are made too, and the new file is again 0600.
    ASSERT_TRUE(nested.WriteString("SM", "IKVALUE", "AA"));
    ASSERT_EQ(stat(other.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PrivateProfileTest, TheWriteLeavesNoTemporaryFileBehind)
{
    // The write goes through a temporary beside the file that is gone by the time it returns, so
    // SiCard.ini is the directory's only entry.
    ASSERT_TRUE(profile.WriteString("READER", "PORT", "COM3"));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(PrivateProfileTest, EachLineKeepsItsEndingAndNewLinesTakeTheFirstOne)
{
    const struct {
        const char* before;
        const char* key;
        const char* after;
    } cases[] = {
        {"[READER]\nPORT=COM1\r\nX=1\n", "READERTYPE", "[READER]\nPORT=COM1\r\nX=1\nREADERTYPE=2\n"},
        {"[READER]\r\nPORT=COM1\nX=1\r\n", "PORT", "[READER]\r\nPORT=2\nX=1\r\n"},
        {"[READER]\r\nPORT=COM1", "READERTYPE", "[READER]\r\nPORT=COM1\r\nREADERTYPE=2\r\n"},
        {"[READER]\nPORT=COM1", "PORT", "[READER]\nPORT=2"},
        {"; no section yet", "PORT", "; no section yet\n[READER]\nPORT=2\n"},
    };
    // An existing line keeps its own ending, and an added line takes the first line's ending, or
    // \n when the first line has none. A last line without a break gains one only when a line
    // follows it; a replaced last line stays unterminated.
    for (const auto& c : cases) {
        WriteAll(path, c.before);
        ASSERT_TRUE(profile.WriteString("READER", c.key, "2"));
        EXPECT_EQ(ReadFile(path), c.after) << c.before;
    }
}

TEST_F(PrivateProfileTest, AByteOrderMarkIsReadPastAndKept)
{
    // Bytes EF BB BF before the first section are skipped when reading and kept at the start of
    // the file when writing.
    WriteAll(path, "\xEF\xBB\xBF[SM]\r\nIP=10.0.0.1\r\n");
    EXPECT_EQ(profile.GetString("SM", "IP", "", 16), "10.0.0.1");
    ASSERT_TRUE(profile.WriteString("SM", "PORT", "6666"));
    EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF[SM]\r\nIP=10.0.0.1\r\nPORT=6666\r\n");
}

// An operator may keep the settings elsewhere and link them in place: the
// link stays, the file it names is updated, and nothing is left beside it.
TEST_F(PrivateProfileTest, ALinkedFileIsUpdatedWhereItLies)
{
    std::filesystem::create_directory(dir.Path() / "real");
    WriteAll(dir.File("real/SiCard.ini"), "[READER]\nPORT=COM1\n");
    // The link's target is relative, so it resolves from the link's own directory to
    // real/SiCard.ini.
    std::filesystem::create_symlink("real/SiCard.ini", path);
    ASSERT_TRUE(profile.WriteString("READER", "PORT", "COM2"));
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadFile(dir.File("real/SiCard.ini")), "[READER]\nPORT=COM2\n");
    // No temporary is left beside the target either.
    EXPECT_EQ(Entries(dir.Path() / "real"), std::set<std::string>{"SiCard.ini"});

    // A link whose file does not exist yet: the file is made where it points.
    const std::string dangling = dir.File("dangling.ini");
    std::filesystem::create_symlink("real/New.ini", dangling);
    // For a dangling link, the write creates the file at the link's target and the link stays a
    // link.
    ASSERT_TRUE(PrivateProfile(dangling).WriteString("SM", "IP", "10.0.0.2"));
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(ReadFile(dir.File("real/New.ini")), "[SM]\nIP=10.0.0.2\n");
}

// A folder, a FIFO or a device at the path is never read (a FIFO would
// block the caller forever) and never replaced.
TEST_F(PrivateProfileTest, OnlyARegularFileIsReadOrWritten)
{
    const std::string fifo = dir.File("fifo.ini");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.File("folder.ini");
    std::filesystem::create_directory(folder);
    // For each path that is not a regular file, Exists is false, reads answer the defaults and
    // both kinds of write fail.
    for (const std::string& other : {fifo, folder, std::string("/dev/null")}) {
        SCOPED_TRACE(other);
        const PrivateProfile odd(other);
        EXPECT_FALSE(odd.Exists());
        EXPECT_EQ(odd.GetString("SM", "IP", "none", 16), "none");
        EXPECT_EQ(odd.GetInt("SM", "PORT", -1), -1);
        EXPECT_FALSE(odd.WriteString("SM", "IP", "10.0.0.1"));
        EXPECT_FALSE(odd.CreateEmpty());
    }
    // The failed writes left the FIFO and the folder in place.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(PrivateProfileTest, SeveralKeysLandTogetherOrNotAtAll)
{
    WriteAll(path, "[SM]\nIKINDEX=1\n");
    // WriteStrings replaces IKINDEX and adds the two new keys in one write.
    ASSERT_TRUE(profile.WriteStrings("SM", {{"IKINDEX", "2"}, {"IKLENGTH", "32"}, {"IKVALUE", "AB"}}));
    EXPECT_EQ(ReadFile(path), "[SM]\nIKINDEX=2\nIKLENGTH=32\nIKVALUE=AB\n");
    // A line break would smuggle a line of its own into the file.
    EXPECT_FALSE(profile.WriteStrings("SM", {{"IKINDEX", "3"}, {"IKVALUE", "AB\n[READER]"}}));
    EXPECT_FALSE(profile.WriteString("SM", "IP\r", "1"));
    EXPECT_EQ(ReadFile(path), "[SM]\nIKINDEX=2\nIKLENGTH=32\nIKVALUE=AB\n");
}

// Keys stored together are read together: a snapshot answers every read
// from its one reading, however often the file is replaced between reads.
TEST_F(PrivateProfileTest, ASnapshotReadsKeysStoredTogetherFromOneWrite)
{
    ASSERT_TRUE(profile.WriteStrings("SM", {{"IKINDEX", "1"}, {"IKLENGTH", "32"}, {"IKVALUE", "AA"}}));
    // The snapshot reads the file once; later writes, and even removing the file, do not change
    // its answers.
    const PrivateProfile snapshot = profile.Snapshot();
    EXPECT_EQ(snapshot.GetString("SM", "IKINDEX", "", 2), "1");
    ASSERT_TRUE(profile.WriteStrings("SM", {{"IKINDEX", "2"}, {"IKLENGTH", "48"}, {"IKVALUE", "BB"}}));
    EXPECT_EQ(snapshot.GetInt("SM", "IKLENGTH", -1), 32);
    std::filesystem::remove(path);
    EXPECT_EQ(snapshot.GetString("SM", "IKVALUE", "", 256), "AA");
    // The buffer size still applies: 2 leaves the single character "A".
    EXPECT_EQ(snapshot.GetString("SM", "IKVALUE", "", 2), "A");  // still cut to the buffer

    // A snapshot of a missing file answers the defaults, even after the file appears.
    const PrivateProfile none = profile.Snapshot();
    ASSERT_TRUE(profile.WriteString("SM", "IKINDEX", "3"));
    EXPECT_EQ(none.GetString("SM", "IKINDEX", "none", 8), "none");
    EXPECT_EQ(none.GetInt("SM", "IKLENGTH", -1), -1);
    EXPECT_EQ(profile.GetString("SM", "IKINDEX", "", 8), "3");
}

// A process killed at any step of a write leaves the old settings or the
// new ones, whole; the next read removes the temporary it left.
TEST_F(PrivateProfileTest, AProcessKilledWhileWritingLeavesTheOldOrTheNewFile)
{
    using Step = storage::AtomicFile::Step;
    const std::string before = "; counter 7\r\n[SM]\r\nIKINDEX=1\r\nIKLENGTH=4\r\nIKVALUE=1111\r\n";
    const std::string after = "; counter 7\r\n[SM]\r\nIKINDEX=2\r\nIKLENGTH=6\r\nIKVALUE=222222\r\n";
    // KilledAt returns the wait status of the write stopped by SIGKILL at the given step. Up to
    // Synced the old text survives; killed at Renamed, the new text is already in place.
    for (Step step : {Step::Created, Step::Written, Step::Synced, Step::Renamed}) {
        SCOPED_TRACE(int(step));
        WriteAll(path, before);
        const int status = atomicwrite::KilledAt(step, [&] {
            profile.WriteStrings("SM", {{"IKINDEX", "2"}, {"IKLENGTH", "6"}, {"IKVALUE", "222222"}});
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // This read also removes the temporary left by the killed write, which the Entries check
        // below relies on.
        EXPECT_EQ(profile.GetString("SM", "IKINDEX", "", 2), step == Step::Renamed ? "2" : "1");
        EXPECT_EQ(ReadFile(path), step == Step::Renamed ? after : before);
        EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"SiCard.ini"});
    }
}

TEST_F(PrivateProfileTest, TemporariesArePrivateAndUnpredictable)
{
    // The watch records the name and mode of each temporary starting with that prefix while the
    // two writes run.
    atomicwrite::TemporaryWatch watch(dir.Path().string(), "SiCard.ini.tmp.");
    ASSERT_TRUE(profile.WriteString("SM", "IKVALUE", "AA"));
    ASSERT_TRUE(profile.WriteString("SM", "IKVALUE", "BB"));
    const atomicwrite::TemporaryWatch::Seen temporariesSeen = watch.Stop();
    ASSERT_EQ(temporariesSeen.size(), 2u);
    // The two writes used different temporary names, and each was created 0600.
    EXPECT_NE(temporariesSeen[0].first, temporariesSeen[1].first);
    for (const auto& [name, mode] : temporariesSeen)
        EXPECT_EQ(mode, 0600u) << name;
}

TEST(PrivateProfilePath, FollowsTheEnvironment)
{
    {
        // SICARD_INI, when set, is the path as is; otherwise XDG_CONFIG_HOME/SiCard.ini; otherwise
        // HOME/.config/SiCard.ini.
        ScopedEnv ini("SICARD_INI", "/tmp/custom.ini");
        EXPECT_EQ(PrivateProfile::SettingsPath(), "/tmp/custom.ini");
    }
    // Passing std::nullopt for SICARD_INI lets the next source decide the path.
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
