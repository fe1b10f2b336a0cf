// Windows: the security-module link on Winsock 2. Winsock is started
// (version 2.0) for every connection attempt and released when that
// connection closes, or at once when the attempt fails.
#include "TcpClient.h"

#include <winsock2.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Waits until `s` can be read from (data, an orderly close or an error,
// which the next recv tells apart); false once the deadline has passed or
// the wait itself failed. An absent deadline waits without limit; a
// deadline of "now" only looks.
bool WaitReadable(SOCKET s, const std::optional<Clock::time_point>& deadline)
{
    for (;;) {
        timeval limit{};
        timeval* wait = nullptr;
        if (deadline) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            const long long ms = std::max<long long>(left, 0);
            limit.tv_sec = static_cast<long>(ms / 1000);
            limit.tv_usec = static_cast<long>((ms % 1000) * 1000);
            wait = &limit;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        const int ready = select(0, &readable, nullptr, nullptr, wait);
        if (ready > 0)
            return true;
        if (ready == 0 || WSAGetLastError() != WSAEINTR)
            return false;
    }
}

SOCKET AsSocket(int fd) { return static_cast<SOCKET>(static_cast<unsigned>(fd)); }

bool SetBlocking(SOCKET s, bool blocking)
{
    u_long nonBlocking = blocking ? 0 : 1;
    return ioctlsocket(s, FIONBIO, &nonBlocking) == 0;
}

// Waits for a non-blocking connect to finish; true when it succeeded.
bool FinishConnect(SOCKET s, int timeoutSeconds)
{
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval limit{};
    limit.tv_sec = timeoutSeconds;
    const int ready = select(0, nullptr, &writable, &failed, timeoutSeconds == 0 ? nullptr : &limit);
    if (ready <= 0 || FD_ISSET(s, &failed))
        return false;
    int error = 0;
    int size = sizeof error;
    return getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 &&
           error == 0;
}

// 0 seconds means no limit, which is also what 0 means to Winsock.
void SetTimeout(SOCKET s, int option, int seconds)
{
    const DWORD milliseconds = static_cast<DWORD>(seconds) * 1000;
    setsockopt(s, SOL_SOCKET, option, reinterpret_cast<const char*>(&milliseconds),
               sizeof milliseconds);
}

}  // namespace

TcpClient::~TcpClient() { Close(); }

TcpClient::ConnectResult TcpClient::Connect(const char* dottedAddress, int port)
{
    Close();

    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 0), &data) != 0)
        return ConnectResult::kNoNetwork;

    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        WSACleanup();
        return ConnectResult::kNoSocket;
    }
    // Not inherited by processes the host starts.
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = inet_addr(dottedAddress != nullptr ? dottedAddress : "");
    // inet_addr answers INADDR_NONE both for text it cannot read and for
    // the broadcast address; neither can be connected to. 0.0.0.0, what the
    // settings dialog hands over for an empty address, names no host.
    bool connected = port >= 0 && port <= 65535 && address.sin_addr.s_addr != INADDR_NONE &&
                     address.sin_addr.s_addr != htonl(INADDR_ANY) && SetBlocking(s, false);
    if (connected) {
        const int result = connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        connected = result == 0 || (WSAGetLastError() == WSAEWOULDBLOCK &&
                                    FinishConnect(s, ConnectTimeoutSeconds()));
    }
    connected = connected && SetBlocking(s, true);
    if (!connected) {
        closesocket(s);
        WSACleanup();
        return ConnectResult::kRefused;
    }
    const int receiveTimeout = ReceiveTimeoutSeconds();
    SetTimeout(s, SO_RCVTIMEO, receiveTimeout);
    SetTimeout(s, SO_SNDTIMEO, receiveTimeout);
    fd_ = static_cast<int>(s);
    return ConnectResult::kConnected;
}

bool TcpClient::Send(const void* data, std::size_t length)
{
    if (fd_ < 0 || length > static_cast<std::size_t>(INT_MAX))
        return false;
    const int sent = send(AsSocket(fd_), static_cast<const char*>(data), static_cast<int>(length), 0);
    return sent >= 0 && static_cast<std::size_t>(sent) == length;
}

long TcpClient::ReceiveSome(std::uint8_t* into, std::size_t count, const Deadline& deadline)
{
    const SOCKET s = AsSocket(fd_);
    if (!WaitReadable(s, deadline))
        return -1;
    // A receive takes at most INT_MAX bytes; the rest comes with the next.
    const int got = recv(s, reinterpret_cast<char*>(into),
                         static_cast<int>(std::min<std::size_t>(count, INT_MAX)), 0);
    if (got == SOCKET_ERROR) {
        const int error = WSAGetLastError();
        return error == WSAEINTR || error == WSAEWOULDBLOCK ? kTryAgain : -1;
    }
    return got;
}

bool TcpClient::DiscardPending()
{
    if (fd_ < 0)
        return false;
    const SOCKET s = AsSocket(fd_);
    char scratch[512];
    std::size_t discarded = 0;
    bool usable = false;
    // Readable without waiting means bytes, a close or an error; each recv
    // then returns at once, so the socket can stay blocking.
    while (discarded <= kMostDiscarded) {
        if (!WaitReadable(s, Clock::now())) {
            u_long waiting = 0;
            usable = ioctlsocket(s, FIONREAD, &waiting) == 0;
            break;
        }
        const int got = recv(s, scratch, sizeof scratch, 0);
        if (got > 0) {
            discarded += static_cast<std::size_t>(got);
            continue;
        }
        if (got == SOCKET_ERROR && WSAGetLastError() == WSAEINTR)
            continue;
        break;  // closed by the peer, or reset
    }
    // A stray answer may carry a key.
    SecureZeroMemory(scratch, sizeof scratch);
    return usable;
}

bool TcpClient::Close()
{
    if (fd_ < 0)
        return false;
    const SOCKET s = AsSocket(fd_);
    if (closesocket(s) != 0)
        return false;  // still open, as a failed close leaves it
    fd_ = -1;
    WSACleanup();
    return true;
}

}  // namespace platform
