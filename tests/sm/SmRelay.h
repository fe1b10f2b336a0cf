#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// A relay on a loopback port between the card library and sicard-smsim that
// hands each answer of the machine to the library the way the test scripts
// it: whole, in pieces, late, or cut off by the machine dying. Each library
// connection gets a connection of its own to the machine, as a new
// connection to a real machine would.
class SmRelay {
public:
    using Bytes = std::vector<std::uint8_t>;

    struct Delivery {
        enum class Kind { kWhole, kPieces, kLate, kCutOff };
        Kind kind = Kind::kWhole;
        // kPieces: the offsets where a new piece starts, each piece sent a
        // moment after the one before; kCutOff: cuts[0] bytes go out, then
        // the connection closes.
        std::vector<std::size_t> cuts;
        Bytes appended;  // kWhole: sent with the answer, in the same piece

        static Delivery Whole(Bytes appended = {}) { return {Kind::kWhole, {}, std::move(appended)}; }
        static Delivery Pieces(std::vector<std::size_t> cuts) { return {Kind::kPieces, std::move(cuts), {}}; }
        // Held back until the library makes its next move on the connection
        // (another request, or closing it), then sent.
        static Delivery Late() { return {Kind::kLate, {}, {}}; }
        static Delivery CutOff(std::size_t sent) { return {Kind::kCutOff, {sent}, {}}; }
    };

    explicit SmRelay(int machinePort);
    ~SmRelay();
    SmRelay(const SmRelay&) = delete;
    SmRelay& operator=(const SmRelay&) = delete;

    int Port() const { return port_; }
    // How the next answers are handed over, in order; the answers after the
    // script go whole.
    void Script(std::vector<Delivery> deliveries);
    // Sends `bytes` now on the library's newest connection; returns once
    // they wait in the library's socket.
    void SendToLibrary(const Bytes& bytes);
    // The last answer the machine gave.
    Bytes LastAnswer() const;
    // Connections the library has opened so far.
    int Connections() const { return connections_; }

private:
    void AcceptLoop();
    void Serve(int library);
    // False when the library connection is to close.
    bool Deliver(int library, const Bytes& answer, const Delivery& delivery);
    Delivery NextDelivery();
    // Closes a connection of the relay and forgets it.
    void Release(int fd);

    int machinePort_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::deque<Delivery> script_;
    Bytes lastAnswer_;
    int newest_ = -1;
    std::set<int> open_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};
