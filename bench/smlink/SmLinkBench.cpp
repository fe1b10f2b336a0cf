// A key request over the security-module link: GetKeyFromSM through the
// exports against the same request bytes sent on a plain socket to the same
// sicard-smsim ("三零所" machine, loopback), each answer read whole.
//
// The request bytes are what the library sent, recorded once by a second
// simulator; the timed simulator records nothing, so that neither path pays
// for the record file.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "BenchPort.h"
#include "SmSimulator.h"
#include "TolvarICCard.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kDivData = "0000000000000001";

int GetKey(BenchPort& port)
{
    char key[64] = {};
    return port.Get<decltype(&::GetKeyFromSM)>("GetKeyFromSM")("2", "0002", kDivData, nullptr,
                                                               key);
}

void Connect(BenchPort& port, int machinePort)
{
    Require(port.Get<decltype(&::ConnectToHostByParm)>("ConnectToHostByParm")("127.0.0.1",
                                                                              machinePort, 1, 2),
            "ConnectToHostByParm", port);
}

// The library loaded, the requests of connecting and of one key request
// learned from a recording simulator, and the timed simulator running.
struct Link {
    BenchPort port{"mem"};
    SmSimulator machine{{"--mode", "30", "--record", ""}};
    std::vector<Bytes> opening;  // what connecting sends
    std::vector<Bytes> request;  // what one GetKeyFromSM sends

    Link()
    {
        port.Load();
        SmSimulator recorder({"--mode", "30"});
        Connect(port, recorder.Port());
        opening = recorder.Requests();
        Require(GetKey(port), "GetKeyFromSM", port);
        const auto all = recorder.Requests();
        request.assign(all.begin() + static_cast<long>(opening.size()), all.end());
        port.Get<decltype(&::CloseConnect)>("CloseConnect")();
        if (request.empty())
            throw std::runtime_error("GetKeyFromSM sent nothing");
    }
};

Link& World()
{
    static Link link;
    return link;
}

void GetKeyFromSMLibrary(benchmark::State& state)
{
    try {
        Link& link = World();
        Connect(link.port, link.machine.Port());
        for (auto _ : state)
            if (GetKey(link.port) != 1)
                throw std::runtime_error("GetKeyFromSM failed: " + link.port.TakeMessages());
        link.port.Get<decltype(&::CloseConnect)>("CloseConnect")();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(GetKeyFromSMLibrary)->Name("GetKeyFromSM/library")->UseRealTime();

// A plain blocking TCP client with the system's default options, as the
// library's link opens its socket.
class Socket {
public:
    explicit Socket(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect to sicard-smsim");
    }
    ~Socket() { ::close(fd_); }

    // Sends the request and reads its answer: `expected` bytes, or what
    // the first receive brings when `expected` is 0. Returns the bytes read.
    std::size_t Exchange(const Bytes& request, std::size_t expected)
    {
        if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size()))
            throw std::runtime_error("send failed");
        std::uint8_t buffer[1024];
        std::size_t got = 0;
        do {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                throw std::runtime_error("sicard-smsim closed the connection");
            got += static_cast<std::size_t>(n);
        } while (got < expected);
        return got;
    }

private:
    int fd_;
};

void GetKeyFromSMRaw(benchmark::State& state)
{
    try {
        Link& link = World();
        Socket socket(link.machine.Port());
        for (const Bytes& opening : link.opening)
            socket.Exchange(opening, 0);
        std::vector<std::size_t> expected;
        for (const Bytes& request : link.request)
            expected.push_back(socket.Exchange(request, 0));
        for (auto _ : state)
            for (std::size_t i = 0; i < link.request.size(); ++i)
                socket.Exchange(link.request[i], expected[i]);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(GetKeyFromSMRaw)->Name("GetKeyFromSM/raw")->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
