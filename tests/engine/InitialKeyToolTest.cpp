// sicard-sim's --initial-key: the blank card's key an operator gives, kept
// in the image, masked when shown unless asked for, refused where it does
// not belong.

#include <gtest/gtest.h>

#include "ImageStore.h"
#include "TempDir.h"
#include "ToolRun.h"
#include "text/HexText.h"

namespace {

// A 16-byte key in hex, the length whose absence the tool names when it refuses a key.
const std::string kKey = "00112233445566778899AABBCCDDEEFF";

TEST(InitialKeyToolTest, MingwahCardTakesTheGivenKeyShownOnlyOnRequest)
{
    TempDir dir;
    const std::string card = dir.File("mingwah.json");
    ToolRun run = Tool("new --family mingwah --layout blank --initial-key " + kKey + " " + card);
    ASSERT_EQ(run.status, 0) << run.output;
    // The image keeps the given key as bytes, so it reads back as the same hex.
    EXPECT_EQ(HexText::FromBytes(sim::ImageStore::Load(card).initialKey), kKey);
    // Without --keys the JSON output must not contain the key at all, and plain show prints a
    // masked line; only --json --keys writes the key out under initial_key.
    EXPECT_EQ(Tool("show --json " + card).output.find(kKey), std::string::npos);
    EXPECT_NE(Tool("show " + card).output.find("initial key ****"), std::string::npos);
    EXPECT_NE(Tool("show --json --keys " + card).output.find("\"initial_key\": \"" + kKey + "\""),
              std::string::npos);
}

TEST(InitialKeyToolTest, FamiliesKeepTheirKeyAndOthersRefuseOne)
{
    TempDir dir;
    const std::string card = dir.File("card.json");
    // Given no --initial-key, the tecsun8649 family still stores a fixed key of its own in the
    // image.
    ASSERT_EQ(Tool("new --family tecsun8649 --layout blank " + card).status, 0);
    EXPECT_EQ(HexText::FromBytes(sim::ImageStore::Load(card).initialKey),
              "5C2E8A1F70B4D36952A0E7C1B8F3640D");

    // A 2-byte key is refused with status 1 and a message that names the 16 bytes required.
    ToolRun run = Tool("new --force --family mingwah --initial-key 0011 " + card);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("16 bytes"), std::string::npos) << run.output;
    // The psam and memory families refuse an initial key even when it has the right length.
    EXPECT_EQ(Tool("new --force --family psam --initial-key " + kKey + " " + card).status, 1);
    EXPECT_EQ(Tool("new --force --family memory --initial-key " + kKey + " " + card).status, 1);
}

}  // namespace
