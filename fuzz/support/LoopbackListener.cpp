#include "LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

LoopbackListener::LoopbackListener()
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays zero from the value-initialisation, so bind takes any free port and
    // getsockname reads the chosen one back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("sicard fuzz: cannot listen on 127.0.0.1");
        std::abort();
    }
    // For example, network-order bytes 1F 90 become port 8080.
    port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int LoopbackListener::Accept() const
{
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
        // TCP_NODELAY sends short frames at once. A failure to set it is ignored.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

int LoopbackListener::AcceptWithin(int milliseconds) const
{
    pollfd waiting{fd_, POLLIN, 0};
    // A timeout (0) and an error (negative) both give -1. A negative wait blocks without limit.
    if (::poll(&waiting, 1, milliseconds) <= 0)
        return -1;
    return Accept();
}
