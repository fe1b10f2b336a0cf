// Cost of the pieces every card command passes through: parsing a command
// string and the DES MACs of the purse transactions.
#include <benchmark/benchmark.h>

#include <vector>

#include "crypto/Des.h"
#include "reader/CommandString.h"

namespace {

void ParseThreeApduBatch(benchmark::State& state)
{
    const char* batch = "030700A40000023F000700A4000002DF011980D401011600F0F00000112233445566778899AABBCCDDEEFF";
    std::vector<CommandString::Apdu> apdus;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CommandString::Parse(batch, apdus));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ParseThreeApduBatch);

void RetailMac(benchmark::State& state)
{
    const crypto::Bytes key(16, 0x5A);
    const crypto::Bytes iv(8, 0);
    const crypto::Bytes data(static_cast<std::size_t>(state.range(0)), 0xA5);
    for (auto _ : state)
        benchmark::DoNotOptimize(crypto::Des::Mac(key, iv, data));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(RetailMac)->Arg(16)->Arg(256);

void Diversify(benchmark::State& state)
{
    const crypto::Bytes master(16, 0x11);
    const crypto::Bytes factor = {1, 2, 3, 4, 5, 6, 7, 8};
    for (auto _ : state)
        benchmark::DoNotOptimize(crypto::Des::Diversify(master, factor));
}
BENCHMARK(Diversify);

}  // namespace

BENCHMARK_MAIN();
