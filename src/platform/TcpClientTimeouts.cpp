// The link's time-outs, the same on every platform: seconds from the
// environment, generous defaults so that a dead host cannot hang a counter.
#include "TcpClient.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform {
namespace {

constexpr int kDefaultConnectTimeout = 30;
constexpr int kDefaultReceiveTimeout = 60;

// A whole number of seconds from `variable`; `fallback` when it is unset,
// not a number, negative or too large to count in milliseconds.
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

}  // namespace

int TcpClient::ConnectTimeoutSeconds()
{
    return SecondsFrom("SICARD_SM_CONNECT_TIMEOUT", kDefaultConnectTimeout);
}

int TcpClient::ReceiveTimeoutSeconds()
{
    return SecondsFrom("SICARD_SM_RECEIVE_TIMEOUT", kDefaultReceiveTimeout);
}

}  // namespace platform
