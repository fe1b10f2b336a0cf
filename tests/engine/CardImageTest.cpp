// Card images: JSON round trips, refusal of malformed images, and the
// write-back of non-volatile changes by StoredCard.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "ApduScript.h"
#include "CardFactory.h"
#include "CardImageJson.h"
#include "ImageStore.h"
#include "StoredCard.h"
#include "TempDir.h"
#include "text/HexText.h"

namespace {

sim::CardImage Sample(sim::CardFamily family)
{
    sim::NewCardOptions options;
    options.family = family;
    options.layout = "sample";
    return sim::CardFactory::Create(options);
}

sim::Response Transmit(sim::StoredCard& card, const std::string& hex)
{
    return card.Transmit(HexText::ToBytes(hex).value()).value_or(sim::Response::Status(0));
}

ino_t Inode(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_ino;
}

TEST(CardImageTest, EveryFamilySurvivesAJsonRoundTrip)
{
    for (sim::CardFamily family : sim::CardFamilies::All()) {
        SCOPED_TRACE(std::string(sim::CardFamilies::Name(family)));
        const sim::CardImage image = Sample(family);
        const auto json = sim::CardImageJson::ToJson(image);
        const sim::CardImage again = sim::CardImageJson::FromJson(json);
        EXPECT_EQ(sim::CardImageJson::ToJson(again).dump(), json.dump());
        EXPECT_EQ(again.atr, image.atr);
    }
}

TEST(CardImageTest, RefusesMalformedImagesNamingTheFault)
{
    const std::string head = R"({"format":"sicard-card","version":1,"family":"watchdata","atr":"3B00",)";
    // Directories nested twelve deep.
    std::string nested = head + R"("files":{"id":"3F00","kind":"MF","files":[)";
    for (int i = 0; i < 12; ++i) {
        nested += R"({"id":"DF01","kind":"DF","files":[)";
    }
    for (int i = 0; i < 12; ++i) {
        nested += "]}";
    }
    nested += "]}}";
    const struct {
        std::string text;
        std::string fault;
    } cases[] = {
        {"not json", "not JSON"},
        {R"({"format":"other"})", "format"},
        {R"({"format":"sicard-card","version":2,"family":"watchdata","atr":"3B"})", "version 2"},
        {R"({"format":"sicard-card","version":1,"family":"visa","atr":"3B"})", "unknown family"},
        {R"({"format":"sicard-card","version":1,"family":"watchdata","atr":"3G"})", "atr"},
        {head + R"("files":{"id":"3F01","kind":"MF","files":[]}})", "MF 3F00"},
        {head + R"("files":{"id":"3F00","kind":"MF","files":[{"id":"0001","kind":"binary","data":"00"},{"id":"0001","kind":"binary","data":"00"}]}})",
         "two files"},
        {head + R"("files":{"id":"3F00","kind":"MF","files":[{"id":"0001","kind":"linear","record_count":2,"record_size":2,"records":["0000","00"]}]}})",
         "3F00/0001"},
        {head + R"("files":{"id":"3F00","kind":"MF","files":[{"id":"0000","kind":"keys","capacity":1,"keys":[{"type":"PIN","id":"00","next_state":1,"tries":3,"tries_left":4,"value":"12"}]}]}})",
         "tries_left"},
        {head + R"("files":{"id":"3F00","kind":"MF","files":[{"id":"0000","kind":"keys","capacity":1,"keys":[{"type":"XYZ","id":"00","next_state":1,"tries":3,"tries_left":3,"value":"12"}]}]}})",
         "key type"},
        {R"({"format":"sicard-card","version":1,"family":"memory","atr":"92","memory":{"code":"FF","tries_left":3,"data":"00"}})",
         "code"},
        {nested, "nest"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(dir.File("card.json")) << c.text;
        try {
            sim::ImageStore::Load(dir.File("card.json"));
            ADD_FAILURE() << "accepted";
        } catch (const sim::ImageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
}

TEST(CardImageTest, NonVolatileChangesAreWrittenBackAndReloaded)
{
    TempDir dir;
    const std::string path = dir.File("user.json");
    sim::ImageStore::Save(path, Sample(sim::CardFamily::Mingwah));
    {
        sim::StoredCard card(path);
        card.PowerOn();
        const ino_t before = Inode(path);
        EXPECT_EQ(Transmit(card, "00A4000002DF01").sw, 0x9000);
        EXPECT_EQ(Transmit(card, "00200001020000").sw, 0x63C2);
        EXPECT_NE(Inode(path), before);  // replaced whole, by rename
        EXPECT_TRUE(card.StillInPlace());
        const sim::CardImage saved = sim::ImageStore::Load(path);
        EXPECT_EQ(saved.mf->Child(0xDF01)->KeyFile()->keys[0].triesLeft, 2);

        EXPECT_EQ(Transmit(card, "00200001021122").sw, 0x9000);
        EXPECT_EQ(Transmit(card, "00D6950002AABB").sw, 0x9000);
        const ino_t afterUpdate = Inode(path);
        EXPECT_EQ(Transmit(card, "00B0950002").sw, 0x9000);
        EXPECT_EQ(Inode(path), afterUpdate);  // reading writes nothing
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().filename(), "user.json") << "left behind";
    }
    sim::StoredCard again(path);
    again.PowerOn();
    EXPECT_EQ(Transmit(again, "00A4000002DF01").sw, 0x9000);
    const sim::Response read = Transmit(again, "00B0950002");
    EXPECT_EQ(HexText::FromBytes(read.data), "AABB");
    EXPECT_EQ(Transmit(again, "00D6950001CC").sw, 0x6982);  // the PIN state was volatile
}

TEST(CardImageTest, MemoryCardLockIsKept)
{
    TempDir dir;
    const std::string path = dir.File("user.json");
    sim::NewCardOptions options;
    options.family = sim::CardFamily::Memory;
    sim::ImageStore::Save(path, sim::CardFactory::Create(options));
    {
        sim::StoredCard card(path);
        card.PowerOn();
        for (int i = 0; i < 3; ++i) {
            Transmit(card, "00200000021234");
        }
    }
    sim::StoredCard again(path);
    again.PowerOn();
    EXPECT_EQ(Transmit(again, "0020000002FFFF").sw, 0x6983);
    EXPECT_TRUE(sim::ImageStore::Load(path).memory.Locked());
}

TEST(CardImageTest, FailedWriteAnswers6581AndKeepsTheOldData)
{
    TempDir dir;
    const std::string path = dir.File("user.json");
    sim::ImageStore::Save(path, Sample(sim::CardFamily::Watchdata));
    sim::StoredCard card(path);
    card.PowerOn();
    // A folder where the temporary file must go makes every write fail,
    // whoever runs the test.
    std::filesystem::create_directory(path + ".tmp." + std::to_string(::getpid()));
    EXPECT_EQ(Transmit(card, "00A4000002DF01").sw, 0x9000);
    EXPECT_EQ(Transmit(card, "00200001020000").sw, 0x6581);
    EXPECT_FALSE(card.LastError().empty());
    EXPECT_EQ(sim::ImageStore::Load(path).mf->Child(0xDF01)->KeyFile()->keys[0].triesLeft, 3);
    // The card went back to the data on disk: the counter was not spent.
    std::filesystem::remove(path + ".tmp." + std::to_string(::getpid()));
    EXPECT_EQ(Transmit(card, "00A4000002DF01").sw, 0x9000);
    EXPECT_EQ(Transmit(card, "00200001020000").sw, 0x63C2);
}

}  // namespace
