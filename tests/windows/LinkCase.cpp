// The security-module link on Winsock: answers assembled from pieces up to
// the length the first bytes announce, stray bytes dropped before a
// request, a closed peer and 0.0.0.0 told as failures. A listener on the
// loopback interface plays the machine from a second thread.
#include <winsock2.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <thread>

#include "Cases.h"
#include "Checks.h"
#include "platform/TcpClient.h"

using platform::TcpClient;

namespace {

// A listener on 127.0.0.1 and a free port; one connection at a time.
class Listener {
public:
    Listener()
    {
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 0), &data);
        socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        listen(socket_, 1);
        int size = sizeof address;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~Listener()
    {
        closesocket(socket_);
        WSACleanup();
    }
    int Port() const { return port_; }
    SOCKET Accept() const { return accept(socket_, nullptr, nullptr); }

private:
    SOCKET socket_ = INVALID_SOCKET;
    int port_ = 0;
};

void SendText(SOCKET s, const std::string& text)
{
    send(s, text.data(), static_cast<int>(text.size()), 0);
}

// Two bytes of length, then that many bytes.
std::size_t Announced(const std::uint8_t* received, std::size_t count)
{
    return count < 2 ? 2 : 2 + std::size_t(received[0]) * 256 + received[1];
}

std::string Received(const char* buffer, long count)
{
    if (count > 0)
        return std::string(buffer, std::size_t(count));
    std::string text = "<";
    text += std::to_string(count);
    return text + ">";
}

void Assembly(const Listener& listener)
{
    std::thread machine([&] {
        const SOCKET peer = listener.Accept();
        char request[16];
        recv(peer, request, sizeof request, 0);
        // The rest of the answer comes later, as a slow machine sends it;
        // the client waits for it whether or not it arrives apart.
        SendText(peer, std::string("\0\x06", 2) + "ab");
        Sleep(200);
        SendText(peer, "cdef");
        closesocket(peer);
    });
    TcpClient client;
    Checks::That(client.Connect("127.0.0.1", listener.Port()) == TcpClient::ConnectResult::kConnected,
                 "the link connects to the listener");
    Checks::That(client.Send("go", 2), "the request goes out");
    char buffer[64] = {};
    const long count = client.Receive(buffer, sizeof buffer, Announced);
    Checks::Equal(Received(buffer, count), std::string("\0\x06", 2) + "abcdef",
                  "an answer in two pieces is assembled");
    machine.join();
    Checks::Equal(client.Receive(buffer, sizeof buffer, Announced), 0, "a closed peer gives 0");
    Checks::That(!client.DiscardPending(), "a closed link is not usable");
}

void Discarding(const Listener& listener)
{
    std::thread machine([&] {
        const SOCKET peer = listener.Accept();
        char request[16];
        recv(peer, request, sizeof request, 0);
        // An answer with three bytes too many, in one piece.
        SendText(peer, std::string("\0\x02", 2) + "ab" + "old");
        recv(peer, request, sizeof request, 0);
        SendText(peer, std::string("\0\x03", 2) + "new");
        recv(peer, request, sizeof request, 0);  // until the client closes
        closesocket(peer);
    });
    TcpClient client;
    Checks::That(client.Connect("127.0.0.1", listener.Port()) == TcpClient::ConnectResult::kConnected,
                 "the link connects again");
    char buffer[64] = {};
    Checks::That(client.Send("one", 3), "the first request goes out");
    // Room for the announced answer only: the three extra bytes stay waiting.
    const long first = client.Receive(buffer, 4, Announced);
    Checks::Equal(Received(buffer, first), std::string("\0\x02", 2) + "ab", "the first answer");
    Checks::That(client.DiscardPending(), "stray bytes are dropped and the link stays usable");
    Checks::That(client.Send("two", 3), "the second request goes out");
    const long second = client.Receive(buffer, sizeof buffer, Announced);
    Checks::Equal(Received(buffer, second), std::string("\0\x03", 2) + "new",
                  "the answer after the discard is the new one");
    Checks::That(client.DiscardPending(), "nothing waiting is no failure");
    client.Close();
    machine.join();
}

}  // namespace

void LinkCase()
{
    {
        TcpClient client;
        Checks::That(client.Connect("0.0.0.0", 80) == TcpClient::ConnectResult::kRefused,
                     "0.0.0.0 is refused");
        Checks::That(!client.IsOpen() && !client.DiscardPending(), "no link stays after a refusal");
    }
    const Listener listener;
    Assembly(listener);
    Discarding(listener);
}
