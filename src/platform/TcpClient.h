#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

// A blocking TCP client over POSIX sockets for the security-module link.
// Addresses are dotted IPv4 text as inet_addr takes it; host names are not
// resolved. Connecting and receiving wait at most the configured time-outs,
// so that a dead host cannot hang a counter:
//   SICARD_SM_CONNECT_TIMEOUT  seconds to wait for a connection (default 30)
//   SICARD_SM_RECEIVE_TIMEOUT  seconds to wait for a whole answer, also used
//                              for sending (default 60)
// A value of 0 waits without limit; a value that is not a whole number of
// seconds is ignored in favour of the default.
class TcpClient {
public:
    enum class ConnectResult { kConnected, kNoNetwork, kNoSocket, kRefused };
    // How many bytes an answer needs, judged from the `count` bytes received
    // so far; the receive ends once that many have arrived.
    using AnswerLength = std::function<std::size_t(const std::uint8_t* received, std::size_t count)>;

    TcpClient() = default;
    ~TcpClient();  // closes an open connection
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Closes any connection this client holds, then opens a new one.
    // kNoNetwork: the system's network layer could not be started (Winsock);
    // kNoSocket: no socket could be created; kRefused: the address is not
    // dotted IPv4 or names no host (0.0.0.0), the port is outside 0..65535,
    // or the connection failed or timed out. Nothing stays open after a
    // failure.
    ConnectResult Connect(const char* dottedAddress, int port);
    bool IsOpen() const { return fd_ >= 0; }

    // One send of exactly `length` bytes; false when fewer went out.
    bool Send(const void* data, std::size_t length);
    // Receives one answer into `buffer`: the first receive takes whatever has
    // arrived, up to `capacity` bytes; while fewer than `length` asks for have
    // arrived, the missing bytes are awaited, all within one receive
    // time-out. The count received; 0 when the peer closed the connection
    // first, -1 on an error or when the time-out passed.
    long Receive(void* buffer, std::size_t capacity, const AnswerLength& length);
    // Drops whatever has arrived and not been read, without waiting. False
    // when the connection is no longer usable: there is none, the peer has
    // closed or reset it, or it keeps pouring bytes.
    bool DiscardPending();
    // Closes the connection; false when there is none or closing failed.
    bool Close();

    static int ConnectTimeoutSeconds();
    static int ReceiveTimeoutSeconds();

private:
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;
    // ReceiveSome found nothing after all, or was interrupted: try again.
    static constexpr long kTryAgain = -2;
    // A peer that has more than this waiting between two requests is not a
    // machine answering requests; the connection is given up.
    static constexpr std::size_t kMostDiscarded = 64 * 1024;

    // When a wait of `seconds` that starts now ends; none for 0 (no limit).
    static Deadline DeadlineAfter(int seconds);
    // One step of Receive, the part that differs between the systems: waits
    // until something can be read (at most until the deadline; an absent one
    // waits without limit), then takes what has arrived, up to `count`
    // bytes, without blocking. The count taken; 0 when the peer has closed
    // the connection; kTryAgain; -1 on an error or once the deadline passed.
    long ReceiveSome(std::uint8_t* into, std::size_t count, const Deadline& deadline);

    int fd_ = -1;
};

}  // namespace platform
