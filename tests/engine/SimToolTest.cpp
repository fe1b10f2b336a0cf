// sicard-sim as an operator runs it: creating cards of each kind, refusing
// to overwrite, refusing options that do not fit, showing images with key
// values masked.

#include <unistd.h>

#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "ImageStore.h"
#include "TempDir.h"
#include "ToolRun.h"

namespace {

TEST(SimToolTest, CreatesAndShowsCards)
{
    TempDir dir;
    const std::string user = dir.File("user.json");
    ToolRun run = Tool("new --family cret12 --layout sample --serial 0000000000AB " + user);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(sim::ImageStore::Load(user).serial, "0000000000AB");

    run = Tool("show " + user);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("reads as CR card, COS 1.2"), std::string::npos) << run.output;
    // By default key values show as asterisks; --keys shows them, and --json never prints the
    // value as a quoted string.
    EXPECT_NE(run.output.find("value ******"), std::string::npos);
    EXPECT_EQ(run.output.find("123456"), std::string::npos);  // the PIN stays hidden
    EXPECT_NE(Tool("show --keys " + user).output.find("value 123456"), std::string::npos);
    EXPECT_EQ(Tool("show --json " + user).output.find("\"123456\""), std::string::npos);

    // Without --force an existing file is refused; with it the file is replaced, as the new family
    // shows.
    EXPECT_EQ(Tool("new --family watchdata " + user).status, 1);  // exists
    EXPECT_EQ(Tool("new --force --family watchdata " + user).status, 0);
    EXPECT_EQ(sim::ImageStore::Load(user).family, sim::CardFamily::Watchdata);

    const std::string psam = dir.File("psam.json");
    ASSERT_EQ(Tool("new --family psam --terminal 123456789012 " + psam).status, 0);
    // The terminal number lands as 6 bytes in file 0016 under the MF.
    EXPECT_EQ(sim::ImageStore::Load(psam).mf->Child(0x0016)->data,
              (sim::Bytes{0x12, 0x34, 0x56, 0x78, 0x90, 0x12}));

    const std::string memory = dir.File("memory.json");
    // --memory sets the leading bytes of a 256-byte area, and --code 1234 is held as the two bytes
    // 12 34.
    ASSERT_EQ(Tool("new --family memory --memory A1A2 --memory-size 256 --code 1234 " + memory).status, 0);
    const sim::CardImage card = sim::ImageStore::Load(memory);
    EXPECT_EQ(card.memory.data.size(), 256u);
    EXPECT_EQ(card.memory.data[1], 0xA2);
    EXPECT_EQ(card.memory.code, (sim::Bytes{0x12, 0x34}));
}

TEST(SimToolTest, RefusesWhatDoesNotFit)
{
    TempDir dir;
    const std::string file = dir.File("card.json");
    // Each entry ends in a space so the file path can be appended; "show " fails because that file
    // was never made.
    const char* refused[] = {
        "new --family visa ",
        "new --family watchdata --serial 12345 ",
        "new --family mingwah --serial 643000000000 ",
        "new --family watchdata --terminal 123456789012 ",
        "new --family psam --terminal 1234 ",
        "new --family memory --code 123 ",
        "new --family memory --memory 00 --memory-size 0 ",
        "new --family watchdata --layout full ",
        "new --family psam --layout purse ",
        "new --family memory --layout sample ",
        "new --family watchdata --colour red ",
        "show ",
    };
    for (const char* arguments : refused) {
        SCOPED_TRACE(arguments);
        const ToolRun run = Tool(arguments + file);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.output.find("sicard-sim: "), std::string::npos) << run.output;
    }
    // The same path served every refused case, so this one check covers them all.
    EXPECT_NE(access(file.c_str(), F_OK), 0);  // nothing half made
}

// A damaged image is reported like any other fault: one line, a non-zero
// exit, and no key material from the file on the terminal.
TEST(SimToolTest, ShowReportsMalformedImagesWithoutTheirValues)
{
    TempDir dir;
    const std::string secret = "2A0BDE28228FFAE7";
    const std::string head = R"({"format":"sicard-card","version":1,"family":"watchdata","atr":"3B00",)";
    // Three broken images: a version beyond double's range, a key of 32 hex digits followed by Z,
    // and a string cut off before its closing quote.
    const std::string images[] = {
        R"({"format":"sicard-card","version":1e400})",
        head + R"("initial_key":")" + secret + secret + R"(Z"})",
        head + R"("initial_key":")" + secret,
    };
    for (const std::string& image : images) {
        SCOPED_TRACE(image);
        const std::string file = dir.File("card.json");
        std::ofstream(file, std::ios::trunc) << image;
        const ToolRun run = Tool("show " + file);
        EXPECT_EQ(run.status, 1) << run.output;
        // rfind from position 0 can only match at the start, so the line must begin with the
        // tool's name and the file path.
        EXPECT_EQ(run.output.rfind("sicard-sim: " + file + ": ", 0), 0u) << run.output;
        EXPECT_EQ(run.output.find(secret.substr(0, 8)), std::string::npos) << run.output;
    }
}

}  // namespace
