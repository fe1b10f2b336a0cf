// The card engine alone, in commands per second, against the same commands
// through the in-memory transport the reader stand-ins use (`mem`: the
// `sim` transport without writing back), on the same card.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "BenchCards.h"

namespace {

using benchcards::Bytes;

// Runs `command` over and over on `card` (the file 0A01 selected and the
// PIN verified first), counting commands.
template <typename CardType>
void Commands(benchmark::State& state, CardType& card, const Bytes& command)
{
    if (card.Transmit(benchcards::kSelectFile) != 0x9000 ||
        card.Transmit(benchcards::kVerifyPin) != 0x9000) {
        state.SkipWithError("the card refused the set-up");
        return;
    }
    for (auto _ : state)
        if (card.Transmit(command) != 0x9000)
            state.SkipWithError("the card refused the command");
    state.SetItemsProcessed(state.iterations());
}

void Engine(benchmark::State& state, const Bytes& command)
{
    benchcards::EngineCard card(benchcards::Small());
    Commands(state, card, command);
}

void MemTransport(benchmark::State& state, const Bytes& command)
{
    try {
        benchcards::PortCard card(benchcards::Small(), "mem");
        Commands(state, card, command);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

BENCHMARK_CAPTURE(MemTransport, Select, benchcards::kSelectFile)->Name("Select/library");
BENCHMARK_CAPTURE(Engine, Select, benchcards::kSelectFile)->Name("Select/raw");
BENCHMARK_CAPTURE(MemTransport, Read, benchcards::kReadBinary)->Name("ReadBinary/library");
BENCHMARK_CAPTURE(Engine, Read, benchcards::kReadBinary)->Name("ReadBinary/raw");
BENCHMARK_CAPTURE(MemTransport, Update, benchcards::UpdateBinary(0x5A))->Name("UpdateBinary/library");
BENCHMARK_CAPTURE(Engine, Update, benchcards::UpdateBinary(0x5A))->Name("UpdateBinary/raw");
BENCHMARK_CAPTURE(MemTransport, Challenge, benchcards::kGetChallenge)->Name("GetChallenge/library");
BENCHMARK_CAPTURE(Engine, Challenge, benchcards::kGetChallenge)->Name("GetChallenge/raw");
BENCHMARK_CAPTURE(MemTransport, Verify, benchcards::kVerifyPin)->Name("VerifyPin/library");
BENCHMARK_CAPTURE(Engine, Verify, benchcards::kVerifyPin)->Name("VerifyPin/raw");

}  // namespace

BENCHMARK_MAIN();
