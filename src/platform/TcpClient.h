#pragma once

#include <cstddef>

namespace platform {

// A blocking TCP client over POSIX sockets for the security-module link.
// Addresses are dotted IPv4 text as inet_addr takes it; host names are not
// resolved. Connecting and receiving wait at most the configured time-outs,
// so that a dead host cannot hang a counter:
//   SICARD_SM_CONNECT_TIMEOUT  seconds to wait for a connection (default 30)
//   SICARD_SM_RECEIVE_TIMEOUT  seconds to wait for an answer, also used for
//                              sending (default 60)
// A value of 0 waits without limit; a value that is not a whole number of
// seconds is ignored in favour of the default.
class TcpClient {
public:
    enum class ConnectResult { kConnected, kNoNetwork, kNoSocket, kRefused };

    TcpClient() = default;
    ~TcpClient();  // closes an open connection
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Closes any connection this client holds, then opens a new one.
    // kNoNetwork: the system's network layer could not be started (Winsock);
    // kNoSocket: no socket could be created; kRefused: the address is not
    // dotted IPv4, the port is outside 0..65535, or the connection failed
    // or timed out. Nothing stays open after a failure.
    ConnectResult Connect(const char* dottedAddress, int port);
    bool IsOpen() const { return fd_ >= 0; }

    // One send of exactly `length` bytes; false when fewer went out.
    bool Send(const void* data, std::size_t length);
    // One receive of at most `capacity` bytes: the count received, 0 when
    // the peer closed the connection, -1 on an error or time-out.
    long Receive(void* buffer, std::size_t capacity);
    // Closes the connection; false when there is none or closing failed.
    bool Close();

    static int ConnectTimeoutSeconds();
    static int ReceiveTimeoutSeconds();

private:
    int fd_ = -1;
};

}  // namespace platform
