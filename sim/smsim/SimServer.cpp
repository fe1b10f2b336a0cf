#include "SimServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "FrontEndSession.h"
#include "Session30.h"
#include "Session56.h"
#include "text/HexText.h"

namespace smsim {

SimServer::SimServer(const SimOptions& options, keyset::KeySet keys)
    : options_(options), keys_(std::move(keys))
{
}

SimServer::~SimServer()
{
    // Closes every client still open, then the listener if Listen got as far as creating it.
    for (const auto& client : clients_)
        close(client.first);
    if (listener_ >= 0)
        close(listener_);
}

bool SimServer::Listen(std::string& error)
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    const int on = 1;
    // Lets a restart bind the same port at once; the result of this call is not checked.
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(options_.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // With port 0 the system picks the port, and getsockname reads back which one so Port() can
    // report it.
    socklen_t size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        error = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno);
        return false;
    }
    port_ = ntohs(address.sin_port);
    return true;
}

std::unique_ptr<Session> SimServer::NewSession() const
{
    switch (options_.mode) {
    case Mode::kMachine30: return std::make_unique<Session30>(keys_, options_.faults);
    case Mode::kMachine56: return std::make_unique<Session56>(keys_, options_.faults);
    case Mode::kFrontEnd56: return std::make_unique<FrontEndSession>(keys_, options_.faults);
    }
    return nullptr;
}

int SimServer::Run()
{
    for (;;) {
        // Rebuilt on each pass from clients_, so connections accepted or closed in the last pass
        // are counted: slot 0 is the listener, slot 1 standard input when watched, then the
        // clients.
        std::vector<pollfd> waiting;
        waiting.push_back({listener_, POLLIN, 0});
        if (options_.watchStdin)
            waiting.push_back({STDIN_FILENO, POLLIN, 0});
        for (const auto& client : clients_)
            waiting.push_back({client.first, POLLIN, 0});
        if (poll(waiting.data(), waiting.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            std::perror("sicard-smsim: poll");
            return 1;
        }
        std::size_t next = 1;
        if (options_.watchStdin) {
            // Any event on standard input reads one byte; end of input or an error ends the server
            // with status 0, and other bytes are discarded.
            if (waiting[1].revents != 0) {
                char byte;
                if (read(STDIN_FILENO, &byte, 1) <= 0)
                    return 0;
            }
            next = 2;
        }
        for (std::size_t i = next; i < waiting.size(); ++i) {
            if (waiting[i].revents == 0)
                continue;
            const int fd = waiting[i].fd;
            // Each fd here came from clients_ on this pass and is erased only after its own turn,
            // so at() finds it.
            if (!Serve(fd, *clients_.at(fd))) {
                close(fd);
                clients_.erase(fd);
            }
        }
        // Accepting after the client loop keeps the new descriptor out of this pass's table.
        if (waiting[0].revents & POLLIN)
            Accept();
    }
}

void SimServer::Accept()
{
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0)
        clients_[fd] = NewSession();
}

bool SimServer::Serve(int fd, Session& session)
{
    std::uint8_t buffer[1024];
    // One read of up to 1024 bytes is taken as one request; nothing joins a request split across
    // reads or separates two that arrive together.
    const ssize_t received = recv(fd, buffer, sizeof buffer, 0);
    // 0 means the peer closed; only an interrupted read keeps the connection open.
    if (received <= 0)
        return received < 0 && errno == EINTR;
    const Bytes request(buffer, buffer + received);
    // Recorded before the no-answer fault is checked, so unanswered requests still appear in the
    // record.
    Record(request);
    if (options_.faults.noAnswer)
        return true;
    std::optional<Bytes> answer = session.Answer(request);
    // A session that gives no answer has its connection closed.
    if (!answer)
        return false;
    if (options_.faults.truncate > 0 && answer->size() > static_cast<std::size_t>(options_.faults.truncate))
        answer->resize(static_cast<std::size_t>(options_.faults.truncate));
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; a short send counts as failure and
    // closes the connection.
    return send(fd, answer->data(), answer->size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(answer->size());
}

void SimServer::Record(const Bytes& request) const
{
    if (options_.recordPath.empty())
        return;
    // Opened in append mode for each request and closed at once; when the file cannot be opened
    // the request is silently not recorded.
    std::FILE* file = std::fopen(options_.recordPath.c_str(), "a");
    if (file == nullptr)
        return;
    std::fprintf(file, "%s\n", HexText::FromBytes(request).c_str());
    std::fclose(file);
}

}  // namespace smsim
