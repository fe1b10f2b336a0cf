// The export boundary as a host meets it: several threads served one call
// at a time, a callback calling back into the library refused, and a card
// that makes the simulator throw reported as one failure.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SimulatedCounter.h"
#include "TolvarICCard.h"

namespace {

constexpr const char* kDivData = "0000000000000001";

// A watchdata card whose image holds a number no double can hold.
TEST(HostBoundary, AnUnreadableCardImageFailsTheResetWithOneMessage)
{
    SimulatedCounter counter;
    counter.NewUserCard("--family watchdata");
    std::string image = counter.UserCardImage();
    const std::string version = "\"version\": 1,";
    const auto at = image.find(version);
    ASSERT_NE(at, std::string::npos) << image;
    image.replace(at, version.size(), "\"version\": 1e400,");
    std::ofstream(counter.UserCardFile()) << image;

    counter.Open();
    EXPECT_EQ(counter.Reset(), 0);
    EXPECT_EQ(counter.Messages().size(), 1u) << ::testing::PrintToString(counter.Messages());

    // The library goes on serving: a good card in the slot resets.
    counter.NewUserCard("--family watchdata");
    EXPECT_EQ(counter.Reset(), 1) << ::testing::PrintToString(counter.Messages());
}

// Balance reads, purchases and resets from three threads at once: each
// call is whole, each failure shows one message, and the purse lost
// exactly the purchases that succeeded.
TEST(HostBoundary, ThreeHostThreadsAreServedOneCallAtATime)
{
    SimulatedCounter counter;
    counter.NewUserCard(std::string("--family watchdata --layout purse --balance 100000 ") +
                        "--div-data " + kDivData);
    counter.NewPsam("--terminal 112233445566");
    counter.Start();
    const auto selectPath = counter.Get<decltype(&::SelectPath)>("SelectPath");
    const auto getBalance = counter.Get<decltype(&::GetBalance)>("GetBalance");
    const auto consume = counter.Get<decltype(&::Consume)>("Consume");
    const auto readerReset = counter.Get<decltype(&::ReaderReset)>("ReaderReset");

    constexpr int kRounds = 25;
    std::atomic<int> failures{0};
    int purchases = 0;
    std::thread balances([&] {
        for (int i = 0; i < kRounds; ++i) {
            char balance[9] = {};
            failures += (selectPath("DF01") == 0) + (getBalance("02", balance) == 0);
        }
    });
    std::thread buyer([&] {
        for (int i = 0; i < kRounds; ++i) {
            char terminal[13] = {}, count[5] = {}, balance[9] = {}, tacMac[17] = {};
            failures += selectPath("DF01") == 0;
            if (consume("01", "1", "0", "0", "20261212101010", kDivData, terminal, count,
                        balance, tacMac) == 1)
                ++purchases;
            else
                ++failures;
        }
    });
    std::thread resets([&] {
        for (int i = 0; i < kRounds; ++i) {
            unsigned char length = 0;
            unsigned char atr[64] = {};
            failures += readerReset(&length, atr) == 0;
        }
    });
    balances.join();
    buyer.join();
    resets.join();

    const auto messages = counter.Messages();
    EXPECT_EQ(messages.size(), static_cast<std::size_t>(failures.load()))
        << ::testing::PrintToString(messages);
    for (const std::string& message : messages)
        EXPECT_EQ(message.find("内部错误"), std::string::npos) << message;
    EXPECT_GT(purchases, 0);

    ASSERT_EQ(counter.Reset(), 1);
    ASSERT_EQ(selectPath("DF01"), 1);
    char balance[9] = {};
    ASSERT_EQ(getBalance("02", balance), 1);
    std::ostringstream expected;
    expected << std::uppercase << std::hex;
    expected.width(8);
    expected.fill('0');
    expected << 0x100000 - purchases;
    EXPECT_EQ(balance, expected.str());
}

// A host whose message box calls the library again, as a careless front
// end might: the inner call is refused, the outer one ends as it would.
struct ReenteringUi {
    decltype(&::GetBalance) getBalance = nullptr;
    bool calledBack = false;
    int innerResult = -1;
    std::vector<std::string> texts;

    static int OnMessage(void* context, int, const char* text)
    {
        auto* self = static_cast<ReenteringUi*>(context);
        self->texts.push_back(text);
        if (!self->calledBack) {
            self->calledBack = true;
            char balance[9] = {};
            self->innerResult = self->getBalance("02", balance);
        }
        return TOLVAR_ANSWER_OK;
    }
};

TEST(HostBoundary, ACallbackCallingTheLibraryIsRefused)
{
    ReenteringUi ui;  // outlives the library's last call
    SimulatedCounter counter;
    counter.Open();
    ui.getBalance = counter.Get<decltype(&::GetBalance)>("GetBalance");
    const TolvarOperatorUi callbacks{&ui, &ReenteringUi::OnMessage, nullptr, nullptr};
    ASSERT_EQ(counter.Get<decltype(&::TolvarSetOperatorUi)>("TolvarSetOperatorUi")(&callbacks), 1);

    char balance[9] = {};
    EXPECT_EQ(ui.getBalance("02", balance), 0);  // no card has been reset
    EXPECT_EQ(ui.innerResult, 0);
    EXPECT_EQ(ui.texts, (std::vector<std::string>{"卡片没有复位，请执行复位操作!",
                                                  "操作尚未结束，不能在其进行中调用读卡函数！"}));
}

}  // namespace
