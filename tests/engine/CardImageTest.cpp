// Card images: JSON round trips, refusal of malformed images, and the
// write-back of non-volatile changes by StoredCard.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <typeinfo>

#include <gtest/gtest.h>

#include "ApduScript.h"
#include "CardFactory.h"
#include "CardImageJson.h"
#include "ImageStore.h"
#include "StoredCard.h"
#include "TempDir.h"
#include "file/AtomicFile.h"
#include "text/HexText.h"

namespace {

// Builds a fresh image of the given family with the "sample" layout, which the tests below save,
// load and address through DF01.
sim::CardImage Sample(sim::CardFamily family)
{
    sim::NewCardOptions options;
    options.family = family;
    options.layout = "sample";
    return sim::CardFactory::Create(options);
}

// StoredCard::Transmit takes bytes, and value() throws on bad hex, so every command here must be
// written correctly. A card that gives no answer yields status 0, which fails any status check.
sim::Response Transmit(sim::StoredCard& card, const std::string& hex)
{
    return card.Transmit(HexText::ToBytes(hex).value()).value_or(sim::Response::Status(0));
}

// Lets a test tell a file replaced by rename, which gets a new inode, from one left untouched. A
// failed stat is reported, and the zero-initialised struct then gives 0.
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
        // The same family is compared with itself: the image is serialised, parsed, then
        // serialised again, and the two dumps must match. This shows that parsing keeps everything
        // ToJson writes. The ATR is compared on its own as bytes.
        const sim::CardImage image = Sample(family);
        const auto json = sim::CardImageJson::ToJson(image);
        const sim::CardImage again = sim::CardImageJson::FromJson(json);
        EXPECT_EQ(sim::CardImageJson::ToJson(again).dump(), json.dump());
        EXPECT_EQ(again.atr, image.atr);
    }
}

TEST(CardImageTest, RefusesMalformedImagesNamingTheFault)
{
    // A valid opening shared by the cases below: format, version 1, family and ATR, left open so
    // that each case can add its own files object.
    const std::string head = R"({"format":"sicard-card","version":1,"family":"watchdata","atr":"3B00",)";
    // Directories nested twelve deep.
    std::string nested = head + R"("files":{"id":"3F00","kind":"MF","files":[)";
    // Opens twelve DF levels under the MF. The next loop closes them, and the loader must refuse
    // this depth with a message containing "nest".
    for (int i = 0; i < 12; ++i) {
        nested += R"({"id":"DF01","kind":"DF","files":[)";
    }
    for (int i = 0; i < 12; ++i) {
        nested += "]}";
    }
    // Closes the MF's file list, the MF object and the whole image.
    nested += "]}}";
    // Each case pairs an image text with a fragment the error message must contain. Only that
    // fragment is checked, so the message may say more.
    const struct {
        std::string text;
        std::string fault;
    } cases[] = {
        {"not json", "not JSON"},
        {R"({"format":"other"})", "format"},
        {R"({"format":"sicard-card","version":2,"family":"watchdata","atr":"3B"})", "version"},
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
        // A temporary std::ofstream truncates and is flushed when the statement ends, so each case
        // replaces the previous file before Load reads it.
        std::ofstream(dir.File("card.json")) << c.text;
        try {
            sim::ImageStore::Load(dir.File("card.json"));
            // Reached only if Load returned normally.
            ADD_FAILURE() << "accepted";
        } catch (const sim::ImageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
}

// Whatever a damaged or hostile file holds, loading it ends in the loader's
// own error, which names the file and the place of the fault but never a
// value: images hold keys and PINs.
TEST(CardImageTest, MalformedImagesEndInTheLoadersErrorWithoutQuotingValues)
{
    // The first four characters of this text must never appear in an error message. It is placed
    // where a key value, a key type, an initial key and a memory code would go.
    const std::string secret = "2403C35E5E6A11705ABEF25573F8F2D9";
    const std::string head = R"({"format":"sicard-card","version":1,"family":"watchdata","atr":"3B00",)";
    const std::string keyFile = head + R"("files":{"id":"3F00","kind":"MF","files":[{"id":"0000","kind":"keys","capacity":1,"keys":[{"type":"EXK","id":"00","next_state":1,"tries":3,"tries_left":3,"value":)";
    const std::string memory = R"({"format":"sicard-card","version":1,"family":"memory","atr":"92","memory":)";
    // Two hundred thousand opening brackets are too deep to parse on their own and must give "not
    // JSON". With as many closing brackets added they parse, but as an array, which must give "not
    // a JSON object".
    std::string deep(200000, '[');
    const struct {
        std::string text;
        // Numbers such as 1e400 lie outside the range of a double and must be reported as "out of
        // range". A version too large for an integer, a fraction or a string must all be reported
        // under "version".
        std::string fault;
    } cases[] = {
        {R"({"format":"sicard-card","version":1e400})", "out of range"},
        {R"({"format":"sicard-card","version":-1e400})", "out of range"},
        {head + R"("x":1e999})", "out of range"},
        {R"({"format":"sicard-card","version":99999999999999999999999,"family":"watchdata","atr":"3B"})", "version"},
        {R"({"format":"sicard-card","version":1.5,"family":"watchdata","atr":"3B"})", "version"},
        {R"({"format":"sicard-card","version":"1","family":"watchdata","atr":"3B"})", "version"},
        {R"(["sicard-card"])", "not a JSON object"},
        {"", "not JSON"},
        {deep, "not JSON"},
        {deep + std::string(deep.size(), ']'), "not a JSON object"},
        {R"({"format":7})", "format"},
        {R"({"format":"sicard-card","version":1,"family":["watchdata"],"atr":"3B"})", "family"},
        {R"({"format":"sicard-card","version":1,"family":"watchdata","atr":["3B",7]})", "atr"},
        {head + R"("files":"3F00"})", "a file must be an object"},
        {head + R"("files":{"id":"3F00","kind":"MF","files":{"id":"0001"}}})", "\"files\" must be a list"},
        {head + R"("files":{"id":"3F00","kind":"MF","files":[{"id":"0001","kind":"linear","record_count":1,"record_size":2,"records":5}]}})", "records"},
        {head + R"("files":{"id":"3F00","kind":"MF","files":[{"id":"0001","kind":"binary","data":5}]}})", "data"},
        {head + R"("files":{"id":"3F00","kind":"MF","files":[{"id":"0001","kind":"binary","data":"00","space":-1e300}]}})", "space"},
        {head + R"("files":{"id":"3F00","kind":"MF","files":[{"id":"0000","kind":"keys","capacity":1,"keys":{}}]}})", "keys"},
        {keyFile + "\"" + secret + "ZZ\"}]}]}}", "\"value\" is not hex text"},
        {keyFile + "[\"" + secret + "\", 12]}]}]}}", "\"value\" rows must be hex texts"},
        {keyFile + "\"" + secret, "not JSON"},  // cut inside the key
        {head + "\"initial_key\":\"" + secret + "\"]", "not JSON"},
        {head + R"("files":{"id":"3F00","kind":"MF","files":[{"id":"0000","kind":"keys","capacity":1,"keys":[{"type":")" + secret + R"(","id":"00","next_state":1,"tries":3,"tries_left":3,"value":"00"}]}]}})", "unknown key type"},
        {memory + R"([1,2]})", "code"},
        {memory + R"({"code":")" + secret.substr(0, 4) + R"(","tries_left":"3","data":"00"}})", "tries_left"},
        {memory + R"({"code":"1234","tries_left":3,"data":")" + std::string(2 * 0x10001, 'A') + R"("}})", "\"data\" holds"},
    };
    TempDir dir;
    const std::string path = dir.File("card.json");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 160));
        // Truncation is explicit because later cases are shorter than earlier ones on the same
        // path.
        std::ofstream(path, std::ios::trunc) << c.text;
        try {
            sim::ImageStore::Load(path);
            ADD_FAILURE() << "accepted";
        } catch (const sim::ImageError& e) {
            const std::string message = e.what();
            // The path followed by ": " must lead the place of the fault, so the operator knows
            // which file was refused.
            EXPECT_NE(message.find(path + ": "), std::string::npos) << message;
            EXPECT_NE(message.find(c.fault), std::string::npos) << message;
            // This also covers the memory-code case, which holds only these four characters of the
            // secret.
            EXPECT_EQ(message.find(secret.substr(0, 4)), std::string::npos) << message;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "escaped the loader as " << typeid(e).name();
        }
    }
}

// Only a regular file of a card's size is read: a FIFO would block the
// reader forever, a huge file would exhaust its memory.
TEST(CardImageTest, OnlyRegularFilesOfACardsSizeAreRead)
{
    TempDir dir;
    const std::string fifo = dir.File("fifo.json");
    // Mode 0600 is enough. The FIFO is never opened for writing, so opening it for reading would
    // block until a writer appears.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir.File("huge.json");
    std::ofstream(huge).close();
    // One byte over the limit must be refused by its size before anything is read.
    std::filesystem::resize_file(huge, sim::ImageStore::kMaxImageBytes + 1);  // sparse
    const struct {
        std::string path;
        std::string fault;
    } cases[] = {
        {fifo, "not a regular file"},
        {dir.Path().string(), "not a regular file"},
        {huge, "larger than"},
        {dir.File("missing.json"), "cannot open"},
    };
    // These cases go through the same loader entry, so the file-kind and size checks must run
    // before the file is opened or read.
    for (const auto& c : cases) {
        try {
            sim::ImageStore::Load(c.path);
            ADD_FAILURE() << c.path << " accepted";
        } catch (const sim::ImageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
}

TEST(CardImageTest, NonVolatileChangesAreWrittenBackAndReloaded)
{
    TempDir dir;
    const std::string path = dir.File("user.json");
    // Starts from a saved Mingwah sample image on disk.
    sim::ImageStore::Save(path, Sample(sim::CardFamily::Mingwah));
    {
        sim::StoredCard card(path);
        card.PowerOn();
        // The inode is taken after PowerOn, so only the commands below can change it.
        const ino_t before = Inode(path);
        EXPECT_EQ(Transmit(card, "00A4000002DF01").sw, 0x9000);
        // A wrong PIN gives 63C2, two tries left. The counter is non-volatile, so this answer must
        // already have rewritten the file.
        EXPECT_EQ(Transmit(card, "00200001020000").sw, 0x63C2);
        EXPECT_NE(Inode(path), before);  // replaced whole, by rename
        EXPECT_TRUE(card.StillInPlace());
        const sim::CardImage saved = sim::ImageStore::Load(path);
        // Reloading from disk shows the spent try was stored, not just held in memory.
        EXPECT_EQ(saved.mf->Child(0xDF01)->KeyFile()->keys[0].triesLeft, 2);

        // The right PIN, then an update of file 0095 with AABB. The update is allowed only in the
        // state the PIN grants.
        EXPECT_EQ(Transmit(card, "00200001021122").sw, 0x9000);
        EXPECT_EQ(Transmit(card, "00D6950002AABB").sw, 0x9000);
        const ino_t afterUpdate = Inode(path);
        EXPECT_EQ(Transmit(card, "00B0950002").sw, 0x9000);
        EXPECT_EQ(Inode(path), afterUpdate);  // reading writes nothing
    }
    // Only user.json may remain. Atomic writes must not leave temporary files behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().filename(), "user.json") << "left behind";
    }
    sim::StoredCard again(path);
    again.PowerOn();
    EXPECT_EQ(Transmit(again, "00A4000002DF01").sw, 0x9000);
    const sim::Response read = Transmit(again, "00B0950002");
    EXPECT_EQ(HexText::FromBytes(read.data), "AABB");
    // A new StoredCard starts without the state the PIN granted, so the update is refused even
    // though the data written before it is there.
    EXPECT_EQ(Transmit(again, "00D6950001CC").sw, 0x6982);  // the PIN state was volatile
}

TEST(CardImageTest, MemoryCardLockIsKept)
{
    TempDir dir;
    const std::string path = dir.File("user.json");
    sim::NewCardOptions options;
    options.family = sim::CardFamily::Memory;
    // A memory card made with default options, saved as the starting image.
    sim::ImageStore::Save(path, sim::CardFactory::Create(options));
    {
        sim::StoredCard card(path);
        card.PowerOn();
        // Three presentations of code 1234. Their answers are not checked here; what matters is
        // that the lock reaches the file.
        for (int i = 0; i < 3; ++i) {
            Transmit(card, "00200000021234");
        }
    }
    sim::StoredCard again(path);
    again.PowerOn();
    // After reloading, even another code is refused with 6983. This shows the lock came back from
    // disk rather than staying in the destroyed card.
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
    // Every write fails, whoever runs the test.
    storage::AtomicFile::SetStepHook([](storage::AtomicFile::Step) { return false; });
    // Selecting writes nothing, so it still succeeds under the failing hook. The PIN try is the
    // first command that must write.
    EXPECT_EQ(Transmit(card, "00A4000002DF01").sw, 0x9000);
    // The spent try must be written and cannot be, so the card answers 6581 instead of 63C2.
    EXPECT_EQ(Transmit(card, "00200001020000").sw, 0x6581);
    EXPECT_FALSE(card.LastError().empty());
    // The file on disk still holds all three tries.
    EXPECT_EQ(sim::ImageStore::Load(path).mf->Child(0xDF01)->KeyFile()->keys[0].triesLeft, 3);
    // The card went back to the data on disk: the counter was not spent.
    storage::AtomicFile::SetStepHook(nullptr);
    EXPECT_EQ(Transmit(card, "00A4000002DF01").sw, 0x9000);
    // Two tries left, the same answer as a first wrong try, so the failed attempt cost nothing.
    EXPECT_EQ(Transmit(card, "00200001020000").sw, 0x63C2);
}

}  // namespace
