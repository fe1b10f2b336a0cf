/*
 * Carries vpcd's length-prefixed frames over one TCP socket held in fd_, which is -1 when closed.
 * Connect drops any earlier socket before making a new one. Read waits up to idleMs for a frame to
 * begin, then ReadExact gathers the 2-byte length and the payload, checking stop_ between waits.
 * Write prepends the length and sends until every byte is out or sending fails.
 */
#include "VpcdLink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The longest ReadExact waits before checking stop_ again.
constexpr int kPollStepMs = 200;

}  // namespace

bool VpcdLink::Connect(std::string& error)
{
    Close();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    if (::inet_pton(AF_INET, host_.c_str(), &address.sin_addr) != 1) {
        error = "not an IPv4 address: " + host_;
        return false;
    }
    // SOCK_CLOEXEC keeps the socket from being inherited across exec.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("cannot make a socket: ") + std::strerror(errno);
        return false;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = std::string("cannot reach vpcd: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    fd_ = fd;
    return true;
}

void VpcdLink::Close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

VpcdLink::Result VpcdLink::ReadExact(std::uint8_t* data, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        if (stop_) {
            return Result::Stopped;
        }
        pollfd waiting{fd_, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, kPollStepMs);
        // A poll interrupted by a signal is retried, after stop_ is checked again.
        if (ready < 0 && errno != EINTR) {
            return Result::Closed;
        }
        if (ready <= 0) {
            continue;
        }
        const ssize_t n = ::recv(fd_, data + done, count - done, 0);
        // recv returning 0 means vpcd closed the connection.
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            return Result::Closed;
        }
        if (n > 0) {
            done += std::size_t(n);
        }
    }
    return Result::Frame;
}

VpcdLink::Result VpcdLink::Read(std::vector<std::uint8_t>& payload, int idleMs)
{
    if (fd_ < 0) {
        return Result::Closed;
    }
    pollfd waiting{fd_, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, idleMs);
    if (stop_) {
        return Result::Stopped;
    }
    if (ready < 0 && errno != EINTR) {
        return Result::Closed;
    }
    if (ready <= 0) {
        return Result::Idle;
    }
    std::uint8_t header[2];
    Result result = ReadExact(header, 2);
    if (result != Result::Frame) {
        return result;
    }
    // For example, header 01 02 gives 258 payload bytes. A length of 0 gives an empty payload, and
    // ReadExact returns Frame at once.
    payload.assign((std::size_t(header[0]) << 8) | header[1], 0);
    return ReadExact(payload.data(), payload.size());
}

bool VpcdLink::Write(const std::vector<std::uint8_t>& payload)
{
    // A payload over 65535 bytes cannot be described by the 2-byte length.
    if (fd_ < 0 || payload.size() > 0xFFFF) {
        return false;
    }
    std::vector<std::uint8_t> frame{std::uint8_t(payload.size() >> 8),
                                    std::uint8_t(payload.size() & 0xFF)};
    frame.insert(frame.end(), payload.begin(), payload.end());
    std::size_t done = 0;
    while (done < frame.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
        const ssize_t n = ::send(fd_, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}
