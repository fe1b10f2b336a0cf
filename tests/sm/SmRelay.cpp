/*
 * Accepts the library's connections on a loopback port the kernel picks, and gives each one a
 * thread and a machine connection of its own. Each thread alternates strictly: it takes one recv
 * from the library as a request, forwards it, takes one recv from the machine as the answer, and
 * hands that back in the way the next script entry says. The script, the last answer, the newest
 * library socket and the set of open sockets are shared under mutex_. The destructor stops
 * accepting first, then shuts down every open socket so the blocked threads wake up and end.
 */
#include "SmRelay.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

// Long enough apart that the library sees each piece arrive on its own.
constexpr auto kPiecePause = std::chrono::milliseconds(150);
// How long a late answer waits at most for the library's next move.
constexpr int kLateBoundMs = 30000;

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool SendAll(int fd, const std::uint8_t* data, std::size_t length)
{
    // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE. A partial send
    // counts as failure.
    return send(fd, data, length, MSG_NOSIGNAL) == static_cast<ssize_t>(length);
}

// Waits until the peer's socket holds everything sent on `fd`: on loopback a
// byte is acknowledged as soon as the receiving socket has it.
void AwaitAcknowledged(int fd)
{
    // Polls the kernel's unsent-and-unacknowledged count at most 1000 times, 5 ms apart, so for
    // about 5 seconds. If the ioctl fails, the loop stops at once.
    for (int tries = 0; tries < 1000; ++tries) {
        int unacknowledged = 0;
        if (ioctl(fd, SIOCOUTQ, &unacknowledged) != 0 || unacknowledged == 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

SmRelay::SmRelay(int machinePort) : machinePort_(machinePort)
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("the relay cannot listen");
    // After binding to port 0, getsockname gives back the port the kernel chose.
    port_ = ntohs(address.sin_port);
    // The accept thread starts only after port_ and the listener are ready.
    acceptor_ = std::thread(&SmRelay::AcceptLoop, this);
}

SmRelay::~SmRelay()
{
    // Shutting down the listener makes accept4 fail, and AcceptLoop returns. It is joined before
    // close so the descriptor is not reused while accept may still hold it.
    shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    close(listener_);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Shutting down each open socket makes the blocked recv calls in Serve return 0. Each
        // thread then releases its own sockets.
        for (const int fd : open_)
            shutdown(fd, SHUT_RDWR);
    }
    // threads_ is changed only by the accept thread, which has already been joined.
    for (std::thread& thread : threads_)
        thread.join();
}

void SmRelay::Script(std::vector<Delivery> deliveries)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // Replaces whatever is left of an earlier script.
    script_.assign(deliveries.begin(), deliveries.end());
}

void SmRelay::SendToLibrary(const Bytes& bytes)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // newest_ is -1 before the first connection and after the newest one closes, so this throws
    // instead of writing to a closed or reused descriptor.
    if (newest_ < 0 || !SendAll(newest_, bytes.data(), bytes.size()))
        throw std::runtime_error("the relay has no library connection to send on");
    AwaitAcknowledged(newest_);
}

SmRelay::Bytes SmRelay::LastAnswer() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return lastAnswer_;
}

void SmRelay::AcceptLoop()
{
    for (;;) {
        const int library = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (library < 0)
            return;  // shut down
        ++connections_;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            open_.insert(library);
            newest_ = library;
        }
        // Entries in threads_ are added without the mutex, since only this thread adds to it.
        threads_.emplace_back(&SmRelay::Serve, this, library);
    }
}

void SmRelay::Release(int fd)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    open_.erase(fd);
    // Forgets the newest connection when it closes, so SendToLibrary refuses from then on.
    if (newest_ == fd)
        newest_ = -1;
    close(fd);
}

// Requests go to the machine as they come; each answer goes back as scripted.
void SmRelay::Serve(int library)
{
    const int machine = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(machinePort_);
    // If the machine cannot be reached, the library connection is simply closed without any
    // answer.
    if (machine >= 0 && connect(machine, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            open_.insert(machine);
        }
        std::uint8_t buffer[1024];
        for (;;) {
            // Whatever one recv returns is taken as one whole request, up to 1024 bytes. The same
            // holds for the machine's answer below.
            const ssize_t asked = recv(library, buffer, sizeof buffer, 0);
            if (asked <= 0 || !SendAll(machine, buffer, static_cast<std::size_t>(asked)))
                break;
            const ssize_t answered = recv(machine, buffer, sizeof buffer, 0);
            if (answered <= 0)
                break;  // the machine closed the connection: so does the relay
            const Bytes answer(buffer, buffer + answered);
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                lastAnswer_ = answer;
            }
            // The next script entry is taken only once an answer exists. Entries therefore pair
            // with answers in the order they arrive, across all connections, since the script is
            // shared.
            if (!Deliver(library, answer, NextDelivery()))
                break;
        }
        Release(machine);
    } else if (machine >= 0) {
        close(machine);
    }
    Release(library);
}

SmRelay::Delivery SmRelay::NextDelivery()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (script_.empty())
        return Delivery::Whole();
    Delivery next = script_.front();
    script_.pop_front();
    return next;
}

bool SmRelay::Deliver(int library, const Bytes& answer, const Delivery& delivery)
{
    switch (delivery.kind) {
    // The appended bytes go out in the same send, so the library may read them together with the
    // answer.
    case Delivery::Kind::kWhole: {
        Bytes whole = answer;
        whole.insert(whole.end(), delivery.appended.begin(), delivery.appended.end());
        return SendAll(library, whole.data(), whole.size());
    }
    case Delivery::Kind::kPieces: {
        std::size_t from = 0;
        // The loop runs cuts.size() + 1 times. For cuts {3, 7} and a 10-byte answer it sends bytes
        // [0,3), [3,7) and [7,10), with a 150 ms pause before the second and the third. The cuts
        // must be ascending and no larger than the answer.
        for (std::size_t i = 0; i <= delivery.cuts.size(); ++i) {
            const std::size_t to = i < delivery.cuts.size() ? delivery.cuts[i] : answer.size();
            if (i > 0)
                std::this_thread::sleep_for(kPiecePause);
            if (!SendAll(library, answer.data() + from, to - from))
                return false;
            from = to;
        }
        return true;
    }
    case Delivery::Kind::kLate: {
        // Waits up to 30 s for the library to send or close, ignoring the poll result. Returning
        // true lets Serve's next recv pick up that request, or see the close.
        pollfd next{library, POLLIN, 0};
        poll(&next, 1, kLateBoundMs);
        SendAll(library, answer.data(), answer.size());  // to a closed connection it fails
        return true;
    }
    case Delivery::Kind::kCutOff:
        // CutOff always puts the count in cuts[0]. Returning false makes Serve release both the
        // library and the machine connection.
        SendAll(library, answer.data(), delivery.cuts.at(0));
        return false;
    }
    return false;
}
