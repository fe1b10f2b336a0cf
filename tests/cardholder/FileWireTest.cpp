// Reading and writing elementary files through the exported API, with the
// card replaced by a script: the bytes on the wire and in the caller's
// buffer are pinned.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CardholderWireTest.h"
#include "ScriptedHost.h"

using Strings = CardholderWireTest::Strings;

namespace {

class FileWireTest : public CardholderWireTest {
protected:
    // Every byte starts as 0xEE, so a test can tell the bytes a read wrote from those it left
    // alone, and a refused read shows as an unchanged data[0].
    FileWireTest() { std::memset(data, 0xEE, sizeof data); }

    std::uint8_t data[300];
};

TEST_F(FileWireTest, ReadBinaryPlacesExactlyTheAnswerInTheBuffer)
{
    // Each script entry is a status word followed by any data; here it is 9000 with six bytes.
    host.Start(ScriptedHost::kWatchdataAtr, {"9000 123456789012"});
    EXPECT_EQ(calls.ReadEF(1, "0000", "06", data), 1);
    EXPECT_EQ(host.Sent(), Strings{"00B0000006"});
    // Six bytes came back and the seventh still holds 0xEE, so nothing is written past the answer.
    const std::uint8_t expected[7] = {0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0xEE};
    EXPECT_EQ(std::memcmp(data, expected, sizeof expected), 0);
    EXPECT_TRUE(host.Messages().empty());
}

TEST_F(FileWireTest, AnyOtherKindReadsARecord)
{
    host.Start(ScriptedHost::kWatchdataAtr, {"9000 AABB", "6A83"});
    EXPECT_EQ(calls.ReadEF(0, "02", "00", data), 1);
    EXPECT_EQ(calls.ReadEF(2, "0301", "0A", data), 0);
    // Kind 0 with "02" reads record 02 of the current file with P2 04. Kind 2 with "0301" reads
    // record 03 of short identifier 01, giving P2 = 01<<3|4 = 0C.
    EXPECT_EQ(host.Sent(), (Strings{"00B2020400", "00B2030C0A"}));
    EXPECT_EQ(host.Messages(), Strings{"读记录文件出错!错误编号为：0x6a83"});
    EXPECT_EQ(data[0], 0xAA);
    // Only the first read wrote anything: its two bytes fill data[0..1] and data[2] keeps the
    // fill.
    EXPECT_EQ(data[2], 0xEE);
}

TEST_F(FileWireTest, RefusedBinaryReadLeavesTheBufferAlone)
{
    host.Start(ScriptedHost::kWatchdataAtr, {"6982"});
    EXPECT_EQ(calls.ReadEF(1, "0010", "04", data), 0);
    EXPECT_EQ(host.Messages(), Strings{"读二进制文件出错!错误编号为：0x6982"});
    EXPECT_EQ(data[0], 0xEE);
}

TEST_F(FileWireTest, MemoryCardReadsByDecimalAddressAndLengthWhateverTheKind)
{
    const std::string sixteen = "000102030405060708090A0B0C0D0E0F";
    host.Start(ScriptedHost::kMemoryAtr, {kMemoryRequest, "9000 " + sixteen, "9000 AB"});
    // Kind 7 still reads binary, because on a memory card the kind is ignored.
    EXPECT_EQ(calls.ReadEF(7, "32", "16", data), 1);
    // Position and length are decimal here, and leading blanks, a plus sign and trailing text are
    // tolerated: "32"/"16" give 00B0 0020 10, and "  +300x"/"1" give 00B0 012C 01.
    EXPECT_EQ(calls.ReadEF(1, "  +300x", "1", data + 100), 1);
    EXPECT_EQ(host.Sent(), (Strings{kMemoryRequestApdu, "00B0002010", "00B0012C01"}));
    EXPECT_EQ(data[15], 0x0F);
    EXPECT_EQ(data[16], 0xEE);
    EXPECT_EQ(data[100], 0xAB);
    EXPECT_EQ(data[101], 0xEE);
    EXPECT_TRUE(host.Messages().empty());
}

// A position without a decimal number names no address: it is refused
// before anything is sent rather than read as address 0. The Watchdata
// reader's READ BINARY carries at most 255 bytes.
TEST_F(FileWireTest, MemoryCardReadsThatCannotBeSentAreRefused)
{
    host.Start(ScriptedHost::kMemoryAtr, {kMemoryRequest, "6B00"});
    constexpr const char* kBadAddress = "存储卡读取地址或长度不正确！";
    struct Case {
        const char* position;
        const char* length;
        const char* message;
    };
    // Null, empty, non-numeric and negative positions share one message, and so does 65536, which
    // no longer fits P1-P2. Length 256 passes the address check and is refused with 0xffff
    // instead.
    for (const Case& c : {Case{nullptr, "8", kBadAddress}, Case{"", "8", kBadAddress},
                          Case{"A0", "8", kBadAddress}, Case{" +x5", "8", kBadAddress},
                          Case{"-1", "8", kBadAddress}, Case{"65536", "8", kBadAddress},
                          Case{"0", "256", "读文件失败!错误编号为：0xffff"}}) {
        SCOPED_TRACE(c.position != nullptr ? c.position : "null");
        // Only the messages added by this case are compared, because earlier cases leave theirs in
        // the log.
        const std::size_t before = host.Messages().size();
        EXPECT_EQ(calls.ReadEF(1, c.position, c.length, data), 0);
        const Strings messages = host.Messages();
        EXPECT_EQ(Strings(messages.begin() + before, messages.end()), Strings{c.message});
    }
    // None of the seven cases reached the card; the only command sent is the REQUEST ICC from when
    // the card was started.
    EXPECT_EQ(host.Sent(), Strings{kMemoryRequestApdu});
    EXPECT_EQ(data[0], 0xEE);

    EXPECT_EQ(calls.ReadEF(1, "2000", "8", data), 0);
    // Address 2000 is 0x07D0; the read is sent, and the card's 6B00 becomes the message.
    EXPECT_EQ(host.Sent(), (Strings{kMemoryRequestApdu, "00B007D008"}));
    EXPECT_EQ(host.Messages().back(), "读文件失败!错误编号为：0x6b00");
}

struct WriteCase {
    int kind;
    const char* position;
    const char* apdu;
};

class WriteEfTest : public FileWireTest, public ::testing::WithParamInterface<WriteCase> {};

// Only kind 1 writes a binary file.
TEST_P(WriteEfTest, KindSelectsTheCommand)
{
    host.Start(ScriptedHost::kWatchdataAtr, {});
    EXPECT_EQ(calls.WriteEF(GetParam().kind, GetParam().position, "A1B2C3"), 1);
    EXPECT_EQ(host.Sent(), Strings{GetParam().apdu});
    EXPECT_TRUE(host.Messages().empty());
}

// For a binary write, "0004" is the offset in P1-P2. A two-digit record position is the record
// number with P2 04, and a four-digit one adds a short identifier: "0318" gives record 03 and P2 =
// 18<<3|4 = C4. Kind -5 takes the record path, like kinds 0 and 2.
INSTANTIATE_TEST_SUITE_P(Kinds, WriteEfTest,
                         ::testing::Values(WriteCase{1, "0004", "00D6000403A1B2C3"},
                                           WriteCase{0, "01", "00DC010403A1B2C3"},
                                           WriteCase{2, "02", "00DC020403A1B2C3"},
                                           WriteCase{-5, "0318", "00DC03C403A1B2C3"}),
                         [](const auto& info) {
                             const int kind = info.param.kind;
                             // Test names may only contain letters, digits and underscores, so a
                             // negative kind is spelled Minus5 rather than -5.
                             return std::string(kind == 1 ? "Binary" : "Record") + "_Kind" +
                                    (kind < 0 ? "Minus" : "") + std::to_string(kind < 0 ? -kind : kind);
                         });

TEST_F(FileWireTest, RefusedWritesNameTheFileKind)
{
    host.Start(ScriptedHost::kWatchdataAtr, {"6982", "6A83"});
    EXPECT_EQ(calls.WriteEF(1, "0000", "00"), 0);
    EXPECT_EQ(calls.WriteEF(0, "09", "00"), 0);
    EXPECT_EQ(host.Messages(), (Strings{"写二进制文件出错!错误编号为：0x6982",
                                        "写记录文件出错!错误编号为：0x6a83"}));
}

TEST_F(FileWireTest, MalformedTextsAreRefusedBeforeAnythingIsSent)
{
    host.Start(ScriptedHost::kWatchdataAtr, {});
    EXPECT_EQ(calls.ReadEF(1, "00", "06", data), 0);     // binary offset needs 4 digits
    EXPECT_EQ(calls.ReadEF(0, "001", "06", data), 0);    // record position 2 or 4 digits
    EXPECT_EQ(calls.ReadEF(1, "0000", "6", data), 0);    // length a byte
    EXPECT_EQ(calls.ReadEF(1, "0000", "06", nullptr), 0);
    EXPECT_EQ(calls.WriteEF(1, "0000", "ABC"), 0);       // odd data
    EXPECT_EQ(calls.WriteEF(0, "01", ""), 0);
    // 502 hex digits make 251 bytes, and this is also refused before anything is sent.
    EXPECT_EQ(calls.WriteEF(0, "01", std::string(502, 'A').c_str()), 0);
    EXPECT_EQ(calls.WriteEF(1, "00G0", "AB"), 0);
    EXPECT_TRUE(host.Sent().empty());
    // Eight refused calls give eight messages: each refusal reports exactly once.
    EXPECT_EQ(host.Messages().size(), 8u);
    EXPECT_EQ(data[0], 0xEE);
}

TEST_F(FileWireTest, WriteRefusesAMemoryCard)
{
    host.Start(ScriptedHost::kMemoryAtr, {kMemoryRequest});
    EXPECT_EQ(calls.WriteEF(1, "0000", "00"), 0);
    EXPECT_EQ(host.Messages(), Strings{"Memory卡无法执行该操作！"});
}

}  // namespace
