#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The TCP link to pcscd's vpcd driver, which listens for a virtual card on
// one port per virtual reader. Every message in either direction is a
// frame: a 2-byte big-endian length and that many bytes.
class VpcdLink {
public:
    enum class Result { Frame, Idle, Closed, Stopped };

    // `stop` is polled while waiting, so a signal can end any wait.
    VpcdLink(std::string host, std::uint16_t port, const std::atomic<bool>& stop)
        : host_(std::move(host)), port_(port), stop_(stop) {}
    ~VpcdLink() { Close(); }
    VpcdLink(const VpcdLink&) = delete;
    VpcdLink& operator=(const VpcdLink&) = delete;

    // One connection attempt; false when vpcd is not listening.
    bool Connect(std::string& error);
    void Close();
    bool Connected() const { return fd_ >= 0; }

    // Waits up to `idleMs` for a frame: Frame with the payload, Idle when
    // none came, Closed when vpcd went away, Stopped when asked to stop.
    Result Read(std::vector<std::uint8_t>& payload, int idleMs);
    bool Write(const std::vector<std::uint8_t>& payload);

private:
    Result ReadExact(std::uint8_t* data, std::size_t count);

    std::string host_;
    std::uint16_t port_;
    const std::atomic<bool>& stop_;
    int fd_ = -1;
};
