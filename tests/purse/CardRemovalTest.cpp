// A card or PSAM taken out of the reader after each command of a load, a
// purchase and an issuance step. The host gets one failure with one
// message; the card is left exactly as it was before or after the command
// that commits, and where the card committed, the output buffers hold the
// transaction.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ScopedEnv.h"
#include "SimulatedCounter.h"
#include "SmSimulator.h"
#include "TolvarICCard.h"

namespace {

using Strings = std::vector<std::string>;

constexpr const char* kDivData = "0000000000000001";
constexpr const char* kDateTime = "20261212101500";
constexpr const char* kTerminal = "112233445566";
constexpr const char* kUntouched = "none";

// Where the card or PSAM goes: its slot and how many commands of the
// transaction it answers first.
struct Removal {
    const char* slot;  // "user" or "psam"
    int commands;
};

// What one transaction left behind.
struct Aftermath {
    int result = -1;
    Strings messages;
    std::string image;  // the user card's image afterwards
    std::string terminal = kUntouched;
    std::string counter = kUntouched;
    std::string balance = kUntouched;
    std::string tac = kUntouched;
};

// Commands the user card answers ahead of the transaction: the selection
// of the purse application.
constexpr int kSelectCommands = 1;

class CardRemovalTest : public ::testing::Test {
protected:
    // Runs `transaction` on a fresh purse card and PSAM, with the card or
    // PSAM taken out as `removal` says (never, when absent).
    Aftermath Run(const std::optional<Removal>& removal,
                  const std::function<int(SimulatedCounter&, Aftermath&)>& transaction)
    {
        SimulatedCounter counter;
        counter.NewUserCard(std::string("--family watchdata --layout purse --balance 1000 ") +
                            "--div-data " + kDivData);
        counter.NewPsam(std::string("--terminal ") + kTerminal);
        before = counter.UserCardImage();
        std::optional<ScopedEnv> fault;
        if (removal) {
            const int offset = std::string(removal->slot) == "user" ? kSelectCommands : 0;
            fault.emplace("SICARD_SIM_REMOVE_AFTER",
                          std::string(removal->slot) + ":" +
                              std::to_string(offset + removal->commands));
        }
        Aftermath aftermath;
        counter.Start();
        if (::testing::Test::HasFatalFailure())
            return aftermath;
        EXPECT_EQ(counter.Get<decltype(&::SelectPath)>("SelectPath")("DF01"), 1);
        aftermath.result = transaction(counter, aftermath);
        aftermath.messages = counter.Messages();
        aftermath.image = counter.UserCardImage();
        return aftermath;
    }

    static int Load(SimulatedCounter& counter, Aftermath& out, int smPort)
    {
        if (counter.Get<decltype(&::ConnectToHostByParm)>("ConnectToHostByParm")(
                "127.0.0.1", smPort, 1, 2) != 1)
            return -1;
        char terminal[13] = "none", count[5] = "none", balance[9] = "none", tac[9] = "none";
        const int result = counter.Get<decltype(&::AccountLoad)>("AccountLoad")(
            "01", "000A", "64", kDateTime, kDivData, terminal, count, balance, tac);
        out.terminal = terminal, out.counter = count, out.balance = balance, out.tac = tac;
        return result;
    }

    static int Purchase(SimulatedCounter& counter, Aftermath& out)
    {
        char terminal[13] = "none", count[5] = "none", balance[9] = "none";
        char tacMac[17] = "none";
        const int result = counter.Get<decltype(&::Consume)>("Consume")(
            "01", "64", "0", "0", kDateTime, kDivData, terminal, count, balance, tacMac);
        out.terminal = terminal, out.counter = count, out.balance = balance, out.tac = tacMac;
        return result;
    }

    std::string before;  // the user card's image before the transaction
};

// What a row expects: whether the card had committed when it went, and
// which output buffers the host got.
struct Row {
    Removal removal;
    bool committed;
    bool terminalWritten;
    bool initWritten;  // counter and balance, from INITIALIZE
};

void ExpectOneFailure(const Aftermath& run, const Aftermath& whole, const std::string& before,
                      const Row& row)
{
    SCOPED_TRACE(std::string(row.removal.slot) + " after " +
                 std::to_string(row.removal.commands));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.messages.size(), 1u) << ::testing::PrintToString(run.messages);
    EXPECT_EQ(run.image, row.committed ? whole.image : before);
    EXPECT_EQ(run.terminal, row.terminalWritten ? whole.terminal : kUntouched);
    EXPECT_EQ(run.counter, row.initWritten ? whole.counter : kUntouched);
    EXPECT_EQ(run.balance, row.initWritten ? whole.balance : kUntouched);
    // The card's TAC (and MAC2) reach the caller exactly when it committed.
    // A purchase's MAC2 is made under a session key from the card's random
    // number, new each time; the TAC is not.
    if (!row.committed) {
        EXPECT_EQ(run.tac, kUntouched);
        return;
    }
    EXPECT_EQ(run.tac.size(), whole.tac.size());
    EXPECT_EQ(run.tac.substr(0, 8), whole.tac.substr(0, 8));
}

TEST_F(CardRemovalTest, Load)
{
    SmSimulator machine({"--mode", "30"});
    const auto load = [&](SimulatedCounter& counter, Aftermath& out) {
        return Load(counter, out, machine.Port());
    };
    const Aftermath whole = Run(std::nullopt, load);
    ASSERT_EQ(whole.result, 1) << ::testing::PrintToString(whole.messages);
    ASSERT_NE(whole.image, before);

    // The user card answers INITIALIZE FOR LOAD, then CREDIT FOR LOAD,
    // which commits; the PSAM answers SELECT 0016 and READ BINARY.
    for (const Row& row : {Row{{"user", 0}, false, true, false},
                           Row{{"user", 1}, false, true, true},
                           Row{{"psam", 0}, false, false, false},
                           Row{{"psam", 1}, false, false, false}})
        ExpectOneFailure(Run(row.removal, load), whole, before, row);
}

TEST_F(CardRemovalTest, Purchase)
{
    const Aftermath whole = Run(std::nullopt, Purchase);
    ASSERT_EQ(whole.result, 1) << ::testing::PrintToString(whole.messages);
    ASSERT_NE(whole.image, before);

    // The user card answers INITIALIZE FOR PURCHASE, then DEBIT FOR
    // PURCHASE, which commits; the PSAM answers SELECT 0016, READ BINARY,
    // SELECT DF01, the MAC1 computation and, after the debit, the check of
    // MAC2.
    for (const Row& row : {Row{{"user", 0}, false, true, false},
                           Row{{"user", 1}, false, true, true},
                           Row{{"psam", 0}, false, false, false},
                           Row{{"psam", 1}, false, false, false},
                           Row{{"psam", 2}, false, true, true},
                           Row{{"psam", 3}, false, true, true},
                           Row{{"psam", 4}, true, true, true}})
        ExpectOneFailure(Run(row.removal, Purchase), whole, before, row);
}

// Issuing a purse application on a card whose MF is in place, one step
// after the other as an issuing program does, stopping at the first
// failure. Every command that writes commits on its own; each step here
// writes once, so the card is left as it was before or after the step
// that met the removal.
TEST(CardRemovalIssuanceTest, Issuance)
{
    constexpr const char* kWatchdataKey = "515A5654524B4D57504C48786E644753";
    constexpr const char* kKey = "00112233445566778899AABBCCDDEEFF";
    using Step = std::function<int(SimulatedCounter&)>;
    const std::vector<Step> steps = {
        [](SimulatedCounter& c) { return c.Get<decltype(&::AllAuth)>("AllAuth")(kWatchdataKey); },
        [](SimulatedCounter& c) {
            return c.Get<decltype(&::CreateDF)>("CreateDF")(2, nullptr, "DF01", "D15600000501",
                                                            0x0400);
        },
        [](SimulatedCounter& c) {
            return c.Get<decltype(&::CreateEF)>("CreateEF")(nullptr, "0000", "KEY", "0008", 0,
                                                            nullptr, 0, 0, nullptr);
        },
        [](SimulatedCounter& c) {
            return c.Get<decltype(&::LoadKey)>("LoadKey")(16, "DTK", "01", 1, 0, kKey, 1,
                                                          nullptr);
        },
        [](SimulatedCounter& c) {
            return c.Get<decltype(&::LoadKey)>("LoadKey")(16, "DPK", "01", 1, 0, kKey, 1,
                                                          nullptr);
        },
        [](SimulatedCounter& c) { return c.Get<decltype(&::CreateED)>("CreateED")(); },
        [](SimulatedCounter& c) {
            return c.Get<decltype(&::CreateDF)>("CreateDF")(12, nullptr, "DF01",
                                                            "D15600000501", 0x0400);
        },
    };
    // Runs the steps with the card taken out after `commands` commands
    // (never, when absent): how many steps succeeded, the messages, and the
    // card's image after each successful step (the first: before any).
    struct Issuance {
        std::size_t done = 0;
        Strings messages;
        std::vector<std::string> images;
        std::string last;
    };
    const auto issue = [&](const std::optional<int>& commands) {
        SimulatedCounter counter;
        counter.NewUserCard("--family watchdata --layout mf");
        std::optional<ScopedEnv> fault;
        if (commands)
            fault.emplace("SICARD_SIM_REMOVE_AFTER", "user:" + std::to_string(*commands));
        Issuance issuance;
        issuance.images.push_back(counter.UserCardImage());
        counter.Start();
        while (issuance.done < steps.size() && steps[issuance.done](counter) == 1) {
            ++issuance.done;
            issuance.images.push_back(counter.UserCardImage());
        }
        issuance.messages = counter.Messages();
        issuance.last = counter.UserCardImage();
        return issuance;
    };

    const Issuance whole = issue(std::nullopt);
    ASSERT_EQ(whole.done, steps.size()) << ::testing::PrintToString(whole.messages);
    ASSERT_TRUE(whole.messages.empty()) << ::testing::PrintToString(whole.messages);

    // The card goes after each command in turn, until the issuance no
    // longer notices.
    int commands = 0;
    for (;; ++commands) {
        ASSERT_LT(commands, 100) << "the issuance never finished";
        SCOPED_TRACE("user card out after " + std::to_string(commands) + " commands");
        const Issuance run = issue(commands);
        if (run.done == steps.size()) {
            EXPECT_TRUE(run.messages.empty()) << ::testing::PrintToString(run.messages);
            EXPECT_EQ(run.last, whole.images.back());
            break;
        }
        EXPECT_EQ(run.messages.size(), 1u) << ::testing::PrintToString(run.messages);
        const std::size_t step = run.done;  // the step that met the removal
        EXPECT_TRUE(run.last == whole.images[step] || run.last == whole.images[step + 1])
            << "step " << step;
    }
    EXPECT_GE(commands, static_cast<int>(steps.size()));  // each step sends one or more
}

}  // namespace
