// The library's own cost of a cardholder or purse transaction, through the
// exports, against the time the same transaction's bytes take on a card's
// contacts. The cards stay in memory (the mem transport), so the figure is
// the library's, the stand-ins' and the card engine's, not the disk's. A
// load fetches its process key from sicard-smsim on loopback: its real
// time holds that round trip, its CPU time only this process's share.
//
// Each benchmark carries the wire time of what the call exchanged
// (counter wire_s, measured once through the reader trace);
// scripts/bench.sh divides the CPU time by it.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "BenchPort.h"
#include "SmSimulator.h"
#include "TolvarICCard.h"

namespace {

constexpr const char* kDivData = "0000000000000001";
constexpr const char* kDateTime = "20261212113000";
// Counters of the purse are 2 bytes: the cards are put back to their files
// long before a counter could run out.
constexpr benchmark::IterationCount kRefreshEvery = 20000;

// A Watchdata card issued with a purse application (its keys diversified
// from the key set's masters with kDivData) and a PSAM with the scheme's
// keys, in a Watchdata reader; the security module is a "三零所" machine.
class Counter {
public:
    Counter() : port_("mem"), machine_({"--mode", "30"})
    {
        port_.MakeCard("user.json", std::string("--family watchdata --layout purse --div-data ") +
                                        kDivData + " --balance 10000000");
        port_.MakeCard("psam.json", "--family psam --terminal 112233445566");
        port_.Open();
        Require(port_.Get<decltype(&::ConnectToHostByParm)>("ConnectToHostByParm")(
                    "127.0.0.1", machine_.Port(), 1, 2),
                "ConnectToHostByParm", port_);
        Ready();
    }

    BenchPort& Port() { return port_; }
    // The application selected and the cards as their files hold them.
    void Refresh()
    {
        port_.Reopen();
        Ready();
    }

private:
    void Ready() { Require(port_.Get<decltype(&::SelectPath)>("SelectPath")("DF01"), "SelectPath", port_); }

    BenchPort port_;
    SmSimulator machine_;
};

Counter& World()
{
    static Counter counter;
    return counter;
}

// Measures `call` (an export returning 1) after `prepare`, with the wire
// time of one call as counter wire_s. A PSAM reset inside the call counts
// its answer to reset on the wire.
template <typename Prepare, typename Call>
void Transaction(benchmark::State& state, Prepare prepare, Call call, bool resetsPsam = false)
{
    try {
        Counter& world = World();
        world.Refresh();
        prepare(world.Port());
        const std::size_t atr = resetsPsam ? world.Port().AtrLength("psam.json") : 0;
        const auto exchanges = world.Port().Capture([&] { return call(world.Port()); });
        state.counters["wire_s"] = wire::Seconds(wire::T0Characters(exchanges, atr));
        state.counters["commands"] = static_cast<double>(exchanges.size());
        benchmark::IterationCount done = 0;
        for (auto _ : state) {
            if (++done % kRefreshEvery == 0) {
                state.PauseTiming();
                world.Refresh();
                prepare(world.Port());
                state.ResumeTiming();
            }
            if (call(world.Port()) != 1)
                throw std::runtime_error("failed: " + world.Port().TakeMessages());
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void Nothing(BenchPort&) {}

void SelectBasicData(BenchPort& port)
{
    Require(port.Get<decltype(&::SelectPath)>("SelectPath")("DF01\\0015"), "SelectPath", port);
    Require(port.Get<decltype(&::VeriPIN)>("VeriPIN")("00", "123456"), "VeriPIN", port);
}

void GetBalance(benchmark::State& state)
{
    Transaction(state, Nothing, [](BenchPort& port) {
        char balance[9] = {};
        return port.Get<decltype(&::GetBalance)>("GetBalance")("02", balance);
    });
}
BENCHMARK(GetBalance);

void VeriPIN(benchmark::State& state)
{
    Transaction(state, Nothing, [](BenchPort& port) {
        return port.Get<decltype(&::VeriPIN)>("VeriPIN")("00", "123456");
    });
}
BENCHMARK(VeriPIN);

void ReadEF(benchmark::State& state)
{
    Transaction(state, SelectBasicData, [](BenchPort& port) {
        unsigned char data[256] = {};
        return port.Get<decltype(&::ReadEF)>("ReadEF")(1, "0000", "1E", data);
    });
}
BENCHMARK(ReadEF);

void WriteEF(benchmark::State& state)
{
    Transaction(state, SelectBasicData, [](BenchPort& port) {
        return port.Get<decltype(&::WriteEF)>("WriteEF")(
            1, "0000", "0102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E");
    });
}
BENCHMARK(WriteEF);

void AccountLoad(benchmark::State& state)
{
    Transaction(
        state, Nothing,
        [](BenchPort& port) {
            char terminal[13] = {}, counter[5] = {}, balance[9] = {}, tac[9] = {};
            return port.Get<decltype(&::AccountLoad)>("AccountLoad")(
                "01", "000A", "1", kDateTime, kDivData, terminal, counter, balance, tac);
        },
        true);
}
BENCHMARK(AccountLoad);

void Consume(benchmark::State& state)
{
    Transaction(
        state, Nothing,
        [](BenchPort& port) {
            char terminal[13] = {}, counter[5] = {}, balance[9] = {}, tacMac[17] = {};
            return port.Get<decltype(&::Consume)>("Consume")("01", "1", "0", "0", kDateTime,
                                                            kDivData, terminal, counter,
                                                            balance, tacMac);
        },
        true);
}
BENCHMARK(Consume);

}  // namespace

BENCHMARK_MAIN();
