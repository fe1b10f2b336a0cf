// The simulated transport as the reader stand-ins use it by default (`sim`:
// every change written back to the card's file, atomically and flushed),
// against the card engine alone on the same card: a command that does not
// change the card (READ BINARY) and one that does (UPDATE BINARY), on a
// small card and on one with many applications, files and records.
// Counter image_bytes is the size of the card's file.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <utility>

#include "BenchCards.h"

namespace {

using benchcards::Bytes;

enum class Size { Small, Large };

sim::CardImage Image(Size size)
{
    return size == Size::Small ? benchcards::Small() : benchcards::Large();
}

template <typename CardType>
void Commands(benchmark::State& state, CardType& card, bool change)
{
    if (card.Transmit(benchcards::kSelectFile) != 0x9000) {
        state.SkipWithError("the card refused the selection");
        return;
    }
    std::uint8_t fill = 0;
    for (auto _ : state) {
        const int sw = change ? card.Transmit(benchcards::UpdateBinary(++fill))
                              : card.Transmit(benchcards::kReadBinary);
        if (sw != 0x9000)
            state.SkipWithError("the card refused the command");
    }
    state.SetItemsProcessed(state.iterations());
}

void SimTransport(benchmark::State& state, Size size, bool change)
{
    try {
        const sim::CardImage image = Image(size);
        state.counters["image_bytes"] = static_cast<double>(benchcards::ImageBytes(image));
        benchcards::PortCard card(image, "sim");
        Commands(state, card, change);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void Engine(benchmark::State& state, Size size, bool change)
{
    sim::CardImage image = Image(size);
    state.counters["image_bytes"] = static_cast<double>(benchcards::ImageBytes(image));
    benchcards::EngineCard card(std::move(image));
    Commands(state, card, change);
}

BENCHMARK_CAPTURE(SimTransport, ReadSmall, Size::Small, false)->Name("Read/small/library");
BENCHMARK_CAPTURE(Engine, ReadSmall, Size::Small, false)->Name("Read/small/raw");
BENCHMARK_CAPTURE(SimTransport, UpdateSmall, Size::Small, true)->Name("Update/small/library")->UseRealTime();
BENCHMARK_CAPTURE(Engine, UpdateSmall, Size::Small, true)->Name("Update/small/raw");
BENCHMARK_CAPTURE(SimTransport, ReadLarge, Size::Large, false)->Name("Read/large/library");
BENCHMARK_CAPTURE(Engine, ReadLarge, Size::Large, false)->Name("Read/large/raw");
BENCHMARK_CAPTURE(SimTransport, UpdateLarge, Size::Large, true)->Name("Update/large/library")->UseRealTime();
BENCHMARK_CAPTURE(Engine, UpdateLarge, Size::Large, true)->Name("Update/large/raw");

}  // namespace

BENCHMARK_MAIN();
