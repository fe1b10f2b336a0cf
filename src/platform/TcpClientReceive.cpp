// The assembly of an answer, the same on every platform: the first receive
// takes all that has arrived, then the missing bytes the answer announces
// are awaited, all within one receive time-out. The waiting and receiving
// itself is each platform's ReceiveSome.
#include "TcpClient.h"

#include <algorithm>

namespace platform {

TcpClient::Deadline TcpClient::DeadlineAfter(int seconds)
{
    if (seconds == 0)
        return std::nullopt;
    return std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
}

long TcpClient::Receive(void* buffer, std::size_t capacity, const AnswerLength& length)
{
    if (fd_ < 0 || capacity == 0)
        return -1;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    const Deadline deadline = DeadlineAfter(ReceiveTimeoutSeconds());
    std::size_t received = 0;
    std::size_t wanted = capacity;  // the first receive takes all that has arrived
    do {
        const long got = ReceiveSome(bytes + received, wanted - received, deadline);
        if (got == kTryAgain)
            continue;
        if (got <= 0)
            return got;  // closed by the peer, an error, or the time-out passed
        received += static_cast<std::size_t>(got);
        wanted = std::min(capacity, length(bytes, received));
    } while (received < wanted);
    return static_cast<long>(received);
}

}  // namespace platform
