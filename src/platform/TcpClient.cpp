#include "TcpClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Waits until `fd` reports one of `events` (or an error or hang-up, which
// the next call on it tells apart); false once the deadline has passed.
bool WaitFor(int fd, short events, const std::optional<Clock::time_point>& deadline)
{
    for (;;) {
        int timeout = -1;
        if (deadline) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            timeout = static_cast<int>(std::min<decltype(left)>(left, INT_MAX));
        }
        pollfd waiting{fd, events, 0};
        const int ready = poll(&waiting, 1, timeout);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

bool SetBlocking(int fd, bool blocking)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(fd, F_SETFL, wanted) == 0;
}

// Waits for a non-blocking connect to finish; true when it succeeded.
bool FinishConnect(int fd, const std::optional<Clock::time_point>& deadline)
{
    if (!WaitFor(fd, POLLOUT, deadline))
        return false;
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

void SetTimeout(int fd, int option, int seconds)
{
    timeval limit{};
    limit.tv_sec = seconds;
    setsockopt(fd, SOL_SOCKET, option, &limit, sizeof limit);
}

}  // namespace

TcpClient::~TcpClient() { Close(); }

TcpClient::ConnectResult TcpClient::Connect(const char* dottedAddress, int port)
{
    Close();

    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        return ConnectResult::kNoSocket;

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = inet_addr(dottedAddress != nullptr ? dottedAddress : "");
    // inet_addr answers INADDR_NONE both for text it cannot read and for
    // the broadcast address; neither can be connected to. 0.0.0.0, what the
    // settings dialog hands over for an empty address, names no host:
    // Windows refuses to connect to it, Linux would reach a local listener.
    bool connected = port >= 0 && port <= 65535 && address.sin_addr.s_addr != INADDR_NONE &&
                     address.sin_addr.s_addr != htonl(INADDR_ANY) && SetBlocking(fd, false);
    if (connected) {
        const int result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        connected = result == 0 || (errno == EINPROGRESS &&
                                    FinishConnect(fd, DeadlineAfter(ConnectTimeoutSeconds())));
    }
    connected = connected && SetBlocking(fd, true);
    if (!connected) {
        close(fd);
        return ConnectResult::kRefused;
    }
    SetTimeout(fd, SO_SNDTIMEO, ReceiveTimeoutSeconds());
    fd_ = fd;
    return ConnectResult::kConnected;
}

bool TcpClient::Send(const void* data, std::size_t length)
{
    if (fd_ < 0)
        return false;
    ssize_t sent;
    do {
        sent = send(fd_, data, length, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent >= 0 && static_cast<std::size_t>(sent) == length;
}

long TcpClient::ReceiveSome(std::uint8_t* into, std::size_t count, const Deadline& deadline)
{
    if (!WaitFor(fd_, POLLIN, deadline))
        return -1;
    const ssize_t got = recv(fd_, into, count, MSG_DONTWAIT);
    if (got < 0)
        return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK ? kTryAgain : -1;
    return static_cast<long>(got);
}

bool TcpClient::DiscardPending()
{
    if (fd_ < 0)
        return false;
    std::uint8_t scratch[512];
    std::size_t discarded = 0;
    bool usable = false;
    while (discarded <= kMostDiscarded) {
        const ssize_t got = recv(fd_, scratch, sizeof scratch, MSG_DONTWAIT);
        if (got > 0) {
            discarded += static_cast<std::size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        usable = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        break;
    }
    // A stray answer may carry a key.
    explicit_bzero(scratch, sizeof scratch);
    return usable;
}

bool TcpClient::Close()
{
    if (fd_ < 0)
        return false;
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
}

}  // namespace platform
