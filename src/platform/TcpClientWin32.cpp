// Windows: the security-module link on Winsock 2. Winsock is started
// (version 2.0) for every connection attempt and released when that
// connection closes, or at once when the attempt fails.
#include "TcpClient.h"

#include <winsock2.h>

#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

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
    // the broadcast address; neither can be connected to.
    bool connected = port >= 0 && port <= 65535 && address.sin_addr.s_addr != INADDR_NONE &&
                     SetBlocking(s, false);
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

long TcpClient::Receive(void* buffer, std::size_t capacity)
{
    if (fd_ < 0)
        return -1;
    const int wanted = capacity > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(capacity);
    const int received = recv(AsSocket(fd_), static_cast<char*>(buffer), wanted, 0);
    return received == SOCKET_ERROR ? -1 : received;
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
