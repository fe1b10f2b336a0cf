// Answers that do not arrive as one piece right after their request: late,
// twice, in pieces, with bytes after them, or cut off by a machine that
// dies. Whatever the timing, a request gets its own key or fails with one
// message; it never gets another request's key, and never waits beyond the
// receive time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "Oracle.h"
#include "SmHostFixture.h"
#include "SmRelay.h"

namespace {

using Delivery = SmRelay::Delivery;
using Clock = std::chrono::steady_clock;

constexpr const char* kDiv1 = "1122334455667788";
// Generous beyond the receive time-out: a loaded machine is slow, but a
// wait on a late answer would last until the relay's bound.
constexpr auto kMargin = std::chrono::seconds(3);

// A way to reach the key set's machine: the simulator's mode and the link's
// model and connection mode.
struct Link {
    const char* mode;
    int smType;
    int linkMode;
    const char* receiveFailure;
    const char* connectFailure;
};

const Link kLinks[] = {
    {"30", 1, 2, "无法接受加密机数据!", "无法连接加密机!"},
    {"56", 2, 2, "无法接受加密机数据!", "无法连接加密机!"},
    {"frontend56", 2, 1, "无法接受前置机数据!", "无法连接前置机!"},
};

std::string Name(const Link& link) { return std::string("mode ") + link.mode; }

class SmAnswerDelivery : public SmHostFixture {
protected:
    SmAnswerDelivery() { WriteIni(IkSettings('1')); }

    // sicard-smsim playing `link` behind a relay, and the library connected
    // to the relay (a front-end host has handed out the IK).
    void Start(const Link& link)
    {
        relay.reset();
        machine = std::make_unique<SmSimulator>(std::vector<std::string>{"--mode", link.mode});
        relay = std::make_unique<SmRelay>(machine->Port());
        ASSERT_EQ(ConnectByParm(relay->Port(), link.smType, link.linkMode), 1);
        ForgetMessages();
    }

    // GetKeyFromSM with one factor: the key's hex, or "" when it failed.
    std::string Key(const char* index, const char* lengthCode = "2")
    {
        char key[40] = {};
        const int result = GetKeyFromSM(lengthCode, index, kDiv1, nullptr, key);
        EXPECT_EQ(result == 1, key[0] != '\0') << "result " << result << " with key " << key;
        return key;
    }

    static std::string Expected(const char* index, const char* lengthCode = "2")
    {
        return oracle::DiversifiedKey(index, kDiv1, "", lengthCode[0] == '1' ? 8 : 16);
    }

    long ReadIkRequests() const
    {
        const auto sent = machine->TextRequests();
        return std::count(sent.begin(), sent.end(), "READIK");
    }

    std::unique_ptr<SmSimulator> machine;
    std::unique_ptr<SmRelay> relay;
};

// An answer that comes after the time-out arrives on a connection the link
// has closed; the next request goes out on a new one and gets its own key.
TEST_F(SmAnswerDelivery, LateAnswerIsNeverTakenForTheNextRequest)
{
    ScopedEnv timeout("SICARD_SM_RECEIVE_TIMEOUT", "1");
    for (const Link& link : kLinks) {
        SCOPED_TRACE(Name(link));
        Start(link);
        relay->Script({Delivery::Late()});
        const auto start = Clock::now();
        EXPECT_EQ(Key("0002"), "");
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1) + kMargin);
        EXPECT_EQ(Key("0003"), Expected("0003"));
        EXPECT_EQ(Messages(), std::vector<std::string>{link.receiveFailure});
        EXPECT_EQ(relay->Connections(), 2);
        if (link.linkMode == 1) {
            EXPECT_EQ(ReadIkRequests(), 2) << "a new connection to a front-end host fetches the IK again";
        }
        EXPECT_EQ(CloseConnect(), 1);
    }
}

// A copy of the last answer, or stray bytes, already waiting when a request
// goes out are dropped, not read as its answer.
TEST_F(SmAnswerDelivery, BytesWaitingBeforeARequestAreDropped)
{
    enum Stray { kCopyOfTheAnswer, kLineEnd, kMoreThanABuffer };
    for (const Link& link : kLinks) {
        Start(link);
        for (const Stray stray : {kCopyOfTheAnswer, kLineEnd, kMoreThanABuffer}) {
            SCOPED_TRACE(Name(link) + " stray " + std::to_string(stray));
            ASSERT_EQ(Key("0002"), Expected("0002"));
            relay->SendToLibrary(stray == kCopyOfTheAnswer ? relay->LastAnswer()
                                 : stray == kLineEnd       ? SmRelay::Bytes{'\r', '\n'}
                                                           : SmRelay::Bytes(600, 'A'));
            EXPECT_EQ(Key("0003"), Expected("0003"));
        }
        EXPECT_EQ(Messages(), std::vector<std::string>{});
        EXPECT_EQ(relay->Connections(), 1) << "the connection was kept";
    }
}

// An answer in pieces is put together up to the length the step reads; one
// in a single piece with bytes after it is used as it came.
TEST_F(SmAnswerDelivery, AnswerInPiecesIsAssembled)
{
    ScopedEnv timeout("SICARD_SM_RECEIVE_TIMEOUT", "20");
    const struct {
        const char* lengthCode;
        std::vector<std::size_t> cuts;
    } cases[] = {{"2", {1}}, {"2", {3, 20}}, {"2", {28}}, {"1", {2, 9}}};
    for (const Link& link : kLinks) {
        Start(link);
        for (const auto& c : cases) {
            SCOPED_TRACE(Name(link) + " key length " + c.lengthCode + " cut at " +
                         std::to_string(c.cuts[0]));
            relay->Script({Delivery::Pieces(c.cuts), Delivery::Pieces(c.cuts)});
            EXPECT_EQ(Key("0004", c.lengthCode), Expected("0004", c.lengthCode));
        }
        EXPECT_EQ(Messages(), std::vector<std::string>{});
    }
    Start(kLinks[0]);
    relay->Script({Delivery::Whole({0x00, 0x41, 0x42})});
    EXPECT_EQ(Key("0005"), Expected("0005"));
    EXPECT_EQ(Key("0006"), Expected("0006"));
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// A machine that dies part-way through an answer: the request fails with
// the receive message, the next one connects again; with the machine gone
// for good the request fails with the connect message, until the host
// closes the connection.
TEST_F(SmAnswerDelivery, MachineDyingMidAnswerFailsThatRequestOnly)
{
    for (const Link& link : kLinks) {
        SCOPED_TRACE(Name(link));
        Start(link);
        relay->Script({Delivery::CutOff(5)});
        EXPECT_EQ(Key("0002"), "");
        EXPECT_EQ(Key("0003"), Expected("0003"));
        EXPECT_EQ(relay->Connections(), 2);
        relay.reset();
        EXPECT_EQ(Key("0004"), "");
        EXPECT_EQ(Key("0004"), "");
        EXPECT_EQ(CloseConnect(), 1);
        EXPECT_EQ(Key("0004"), "");
        EXPECT_EQ(CloseConnect(), 0);
        const std::string sendFailure =
            link.linkMode == 1 ? "无法向前置机发送数据!" : "无法向加密机发送数据!";
        EXPECT_EQ(Messages(), (std::vector<std::string>{link.receiveFailure, link.connectFailure,
                                                        link.connectFailure, sendFailure,
                                                        sm_text::kNotConnected}));
    }
}

// A front-end host's IK answer may end in a line end or NUL, and may come in
// pieces.
TEST_F(SmAnswerDelivery, FrontEndIkAnswerWithALineEndOrInPieces)
{
    ScopedEnv timeout("SICARD_SM_RECEIVE_TIMEOUT", "20");
    const Delivery deliveries[] = {
        Delivery::Whole({'\r', '\n'}), Delivery::Whole({'\n'}), Delivery::Whole({'\0'}),
        Delivery::Whole({'\r', '\n', '\0'}), Delivery::Pieces({1}), Delivery::Pieces({17, 32}),
    };
    SmSimulator host({"--mode", "frontend56"});
    for (const Delivery& delivery : deliveries) {
        SCOPED_TRACE("delivery " + std::to_string(&delivery - deliveries));
        SmRelay relayed(host.Port());
        relayed.Script({delivery});
        ASSERT_EQ(ConnectByParm(relayed.Port(), 2, 1), 1);
        char key[40] = {};
        EXPECT_EQ(GetKeyFromSM("2", "0006", kDiv1, nullptr, key), 1);
        EXPECT_EQ(key, Expected("0006"));
        EXPECT_EQ(CloseConnect(), 1);
    }
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

}  // namespace
