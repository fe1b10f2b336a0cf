#include "TcpClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr int kDefaultConnectTimeout = 30;
constexpr int kDefaultReceiveTimeout = 60;

int SecondsFrom(const char* variable, int fallback)
{
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == '\0')
        return fallback;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 0 || value > INT_MAX / 1000)
        return fallback;
    return static_cast<int>(value);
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
bool FinishConnect(int fd, int timeoutSeconds)
{
    pollfd waiting{fd, POLLOUT, 0};
    const int timeout = timeoutSeconds == 0 ? -1 : timeoutSeconds * 1000;
    int ready;
    do {
        ready = poll(&waiting, 1, timeout);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0)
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

int TcpClient::ConnectTimeoutSeconds()
{
    return SecondsFrom("SICARD_SM_CONNECT_TIMEOUT", kDefaultConnectTimeout);
}

int TcpClient::ReceiveTimeoutSeconds()
{
    return SecondsFrom("SICARD_SM_RECEIVE_TIMEOUT", kDefaultReceiveTimeout);
}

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
    // the broadcast address; neither can be connected to.
    bool connected = port >= 0 && port <= 65535 && address.sin_addr.s_addr != INADDR_NONE &&
                     SetBlocking(fd, false);
    if (connected) {
        const int result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        connected = result == 0 || (errno == EINPROGRESS && FinishConnect(fd, ConnectTimeoutSeconds()));
    }
    connected = connected && SetBlocking(fd, true);
    if (!connected) {
        close(fd);
        return ConnectResult::kRefused;
    }
    const int receiveTimeout = ReceiveTimeoutSeconds();
    SetTimeout(fd, SO_RCVTIMEO, receiveTimeout);
    SetTimeout(fd, SO_SNDTIMEO, receiveTimeout);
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

long TcpClient::Receive(void* buffer, std::size_t capacity)
{
    if (fd_ < 0)
        return -1;
    ssize_t received;
    do {
        received = recv(fd_, buffer, capacity, 0);
    } while (received < 0 && errno == EINTR);
    return static_cast<long>(received);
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
