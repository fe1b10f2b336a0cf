// The project's DES primitives against the same operations written directly
// on OpenSSL's EVP interface (RawEvp.h), pairwise: "<work>/library" and
// "<work>/raw". Also the parse of a command string, which every card
// command passes through.
#include <benchmark/benchmark.h>

#include <vector>

#include "RawEvp.h"
#include "crypto/Des.h"
#include "reader/CommandString.h"

namespace {

using crypto::Des;

// Sixteen bytes, so both paths take their two-key triple DES branch; the single key below is its
// first eight bytes, so the two key sizes share a left half.
const crypto::Bytes kDoubleKey{0x5A, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                       0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x0F};
const crypto::Bytes kSingleKey(kDoubleKey.begin(), kDoubleKey.begin() + 8);
const crypto::Bytes kZeroIv(8, 0);
const crypto::Bytes kFactor{1, 2, 3, 4, 5, 6, 7, 8};

// range(0) bytes of 0xA5, built once before timing; Arg(64) gives a 64-byte buffer.
crypto::Bytes Data(benchmark::State& state) { return crypto::Bytes(static_cast<std::size_t>(state.range(0)), 0xA5); }

void CountBytes(benchmark::State& state)
{
    // Gives bytes per second in the report: for example 1000 iterations at Arg(64) count 64000
    // bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void Check(benchmark::State& state, bool done)
{
    // A false result marks the run as errored with one message rather than ending the process.
    if (!done)
        state.SkipWithError("the operation failed");
}

// ECB encryption with a key of `keySize` bytes.
void EncryptLibrary(benchmark::State& state, std::size_t keySize)
{
    // Any size other than 8 picks the 16-byte key.
    const crypto::Bytes key = keySize == 8 ? kSingleKey : kDoubleKey;
    const crypto::Bytes data = Data(state);
    for (auto _ : state) {
        // The library returns a new vector on every pass, so its allocation is timed, while the
        // raw version writes into one buffer made before the loop.
        crypto::Bytes out = Des::Encrypt(key, data);
        benchmark::DoNotOptimize(out.data());
        // ECB without padding keeps the length; the Arg values 8 and 64 are whole blocks.
        Check(state, out.size() == data.size());
    }
    CountBytes(state);
}

void EncryptRaw(benchmark::State& state, std::size_t keySize)
{
    const crypto::Bytes key = keySize == 8 ? kSingleKey : kDoubleKey;
    const crypto::Bytes data = Data(state);
    crypto::Bytes out(data.size());
    for (auto _ : state) {
        Check(state, raw::Encrypt(key.data(), key.size(), data.data(), data.size(), out.data()));
        benchmark::DoNotOptimize(out.data());
    }
    CountBytes(state);
}

void MacLibrary(benchmark::State& state, std::size_t keySize)
{
    const crypto::Bytes key = keySize == 8 ? kSingleKey : kDoubleKey;
    const crypto::Bytes data = Data(state);
    for (auto _ : state) {
        crypto::Bytes mac = Des::Mac(key, kZeroIv, data);
        benchmark::DoNotOptimize(mac.data());
        // The check expects one 8-byte block whatever the input length.
        Check(state, mac.size() == 8);
    }
    CountBytes(state);
}

void MacRaw(benchmark::State& state, std::size_t keySize)
{
    const crypto::Bytes key = keySize == 8 ? kSingleKey : kDoubleKey;
    const crypto::Bytes data = Data(state);
    std::uint8_t mac[8];
    for (auto _ : state) {
        Check(state, raw::Mac(key.data(), key.size(), kZeroIv.data(), data.data(), data.size(), mac));
        benchmark::DoNotOptimize(mac);
    }
    CountBytes(state);
}

void DiversifyLibrary(benchmark::State& state)
{
    for (auto _ : state) {
        crypto::Bytes key = Des::Diversify(kDoubleKey, kFactor);
        benchmark::DoNotOptimize(key.data());
        Check(state, key.size() == 16);
    }
}

void DiversifyRaw(benchmark::State& state)
{
    std::uint8_t key[16];
    for (auto _ : state) {
        Check(state, raw::Diversify(kDoubleKey.data(), kFactor.data(), key));
        benchmark::DoNotOptimize(key);
    }
}

// The captured 8 or 16 is the key size; each Arg adds a run with that many input bytes.
BENCHMARK_CAPTURE(EncryptLibrary, Des, 8)->Name("DesEcb/library")->Arg(8)->Arg(64);
BENCHMARK_CAPTURE(EncryptRaw, Des, 8)->Name("DesEcb/raw")->Arg(8)->Arg(64);
BENCHMARK_CAPTURE(EncryptLibrary, TripleDes, 16)->Name("TripleDesEcb/library")->Arg(8)->Arg(64);
BENCHMARK_CAPTURE(EncryptRaw, TripleDes, 16)->Name("TripleDesEcb/raw")->Arg(8)->Arg(64);
// 15 bytes is a partial block, padded to 16 by the 80 00.. rule; 256 is whole blocks, so padding
// adds a full block and 264 bytes are chained.
BENCHMARK_CAPTURE(MacLibrary, Single, 8)->Name("DesMac/library")->Arg(15)->Arg(256);
BENCHMARK_CAPTURE(MacRaw, Single, 8)->Name("DesMac/raw")->Arg(15)->Arg(256);
BENCHMARK_CAPTURE(MacLibrary, Retail, 16)->Name("RetailMac/library")->Arg(15)->Arg(256);
BENCHMARK_CAPTURE(MacRaw, Retail, 16)->Name("RetailMac/raw")->Arg(15)->Arg(256);
// Diversification works on a fixed size, so no byte count is set.
BENCHMARK(DiversifyLibrary)->Name("Diversify/library");
BENCHMARK(DiversifyRaw)->Name("Diversify/raw");

void ParseThreeApduBatch(benchmark::State& state)
{
    const char* batch = "030700A40000023F000700A4000002DF011980D401011600F0F00000112233445566778899AABBCCDDEEFF";
    std::vector<CommandString::Apdu> apdus;
    for (auto _ : state) {
        // The same constant is parsed on every pass, and the output vector is reused across
        // iterations.
        benchmark::DoNotOptimize(CommandString::Parse(batch, apdus));
        // Keeps the writes into apdus from being dropped as unused.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ParseThreeApduBatch);

}  // namespace

BENCHMARK_MAIN();
