// One card command through the library on a `pcsc` port (ReadEF: one READ
// BINARY) against a raw SCardTransmit of the same APDU to the same virtual
// card: sicard-vicc serving a sample Watchdata card in pcscd's vpcd reader
// "Virtual PCD 00 00". The two paths take turns on the card: the library
// lets it go when its port closes, the raw path connects after.
//
// Without pcscd and the vpcd reader the program says so in one line and
// runs nothing.
#include <benchmark/benchmark.h>

#include <PCSC/winscard.h>
#include <PCSC/wintypes.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BenchPort.h"
#include "TolvarICCard.h"
#include "ViccProcess.h"
#include "VpcdLock.h"

namespace {

constexpr const char* kReader = "Virtual PCD 00 00";
constexpr int kVpcdPort = 35963;

// Empty when pcscd answers and has the vpcd reader; the reason otherwise.
std::string PcscMissing()
{
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
        return "pcscd does not answer";
    DWORD size = 0;
    std::string names;
    if (SCardListReaders(context, nullptr, nullptr, &size) == SCARD_S_SUCCESS && size > 0) {
        names.assign(size, '\0');
        SCardListReaders(context, nullptr, names.data(), &size);
    }
    SCardReleaseContext(context);
    return names.find(kReader) == std::string::npos
               ? std::string("pcscd has no reader \"") + kReader + "\" (vsmartcard-vpcd)"
               : "";
}

int SelectFile(BenchPort& port)
{
    return port.Get<decltype(&::SelectPath)>("SelectPath")("DF01\\0015");
}

int ReadFile(BenchPort& port)
{
    unsigned char data[256] = {};
    return port.Get<decltype(&::ReadEF)>("ReadEF")(1, "0000", "1E", data);
}

// The vpcd readers held, the card served, and the APDUs of selecting the
// file and of reading it, learned through the library's reader trace.
struct Desk {
    VpcdLock lock;
    BenchPort port{"pcsc"};
    std::unique_ptr<ViccProcess> card;
    std::vector<wire::Exchange> select;
    std::vector<std::uint8_t> read;

    Desk()
    {
        if (!lock.Held())
            throw std::runtime_error("another program kept the vpcd readers for minutes");
        port.MakeCard("user.json", "--family watchdata --layout sample");
        card = std::make_unique<ViccProcess>(port.CardPath("user.json"), kVpcdPort, false);
        OpenWhenServed();
        select = port.Capture([this] { return SelectFile(port); });
        const auto reads = port.Capture([this] { return ReadFile(port); });
        if (reads.size() != 1)
            throw std::runtime_error("ReadEF sent " + std::to_string(reads.size()) + " commands");
        read = reads[0].command;
        port.Get<int (*)()>("ClosePort")();
    }

    // sicard-vicc takes a moment to put the card into the reader.
    void OpenWhenServed()
    {
        for (int attempt = 0;; ++attempt) {
            try {
                port.Open();
                return;
            } catch (const std::runtime_error&) {
                port.Get<int (*)()>("ClosePort")();
                if (attempt == 100)
                    throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }
};

Desk& World()
{
    static Desk desk;
    return desk;
}

void ReadEFLibrary(benchmark::State& state)
{
    try {
        Desk& desk = World();
        desk.OpenWhenServed();
        Require(SelectFile(desk.port), "SelectPath", desk.port);
        for (auto _ : state)
            if (ReadFile(desk.port) != 1)
                throw std::runtime_error("ReadEF failed: " + desk.port.TakeMessages());
        desk.port.Get<int (*)()>("ClosePort")();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(ReadEFLibrary)->Name("ReadEF/library")->UseRealTime();

// A PC/SC connection to the card as a program opens one by hand.
class RawCard {
public:
    RawCard()
    {
        if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context_) !=
                SCARD_S_SUCCESS ||
            SCardConnect(context_, kReader, SCARD_SHARE_EXCLUSIVE,
                         SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card_, &protocol_) !=
                SCARD_S_SUCCESS)
            throw std::runtime_error("cannot connect to the card in \"" + std::string(kReader) + "\"");
    }
    ~RawCard()
    {
        SCardDisconnect(card_, SCARD_LEAVE_CARD);
        SCardReleaseContext(context_);
    }

    // The status word of one SCardTransmit.
    int Transmit(const std::vector<std::uint8_t>& apdu)
    {
        std::uint8_t answer[MAX_BUFFER_SIZE];
        DWORD length = sizeof answer;
        const SCARD_IO_REQUEST* pci = protocol_ == SCARD_PROTOCOL_T0 ? SCARD_PCI_T0 : SCARD_PCI_T1;
        if (SCardTransmit(card_, pci, apdu.data(), DWORD(apdu.size()), nullptr, answer, &length) !=
                SCARD_S_SUCCESS ||
            length < 2)
            return -1;
        return (answer[length - 2] << 8) | answer[length - 1];
    }

private:
    SCARDCONTEXT context_ = 0;
    SCARDHANDLE card_ = 0;
    DWORD protocol_ = 0;
};

void ReadEFRaw(benchmark::State& state)
{
    try {
        Desk& desk = World();
        RawCard card;
        for (const wire::Exchange& select : desk.select)
            if (card.Transmit(select.command) != 0x9000)
                throw std::runtime_error("the card refused the selection");
        for (auto _ : state)
            if (card.Transmit(desk.read) != 0x9000)
                throw std::runtime_error("READ BINARY failed");
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(ReadEFRaw)->Name("ReadEF/raw")->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (const std::string missing = PcscMissing(); !missing.empty()) {
        std::printf("pcsc_bench: skipped: %s\n", missing.c_str());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
