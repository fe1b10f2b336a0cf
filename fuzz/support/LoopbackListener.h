#pragma once

#include <cstdint>

// A TCP listening socket on 127.0.0.1 at a port the system picks, for the
// peers that the security-module link and the vpcd link connect to.
class LoopbackListener {
public:
    LoopbackListener();  // aborts when no socket can be made
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    std::uint16_t Port() const { return port_; }
    // The next connection (blocking); -1 on an error.
    int Accept() const;
    // The next connection within the given time; -1 when none came or on an error.
    int AcceptWithin(int milliseconds) const;

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};
