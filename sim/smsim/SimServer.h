#pragma once

#include <map>
#include <memory>
#include <string>

#include "KeySet.h"
#include "Session.h"
#include "SimOptions.h"

namespace smsim {

// The TCP server on 127.0.0.1: one session per connection, one answer per
// request, every request optionally recorded as a hex line. Serves until
// it is stopped by a signal or, with --watch-stdin, until standard input
// reaches its end.
class SimServer {
public:
    SimServer(const SimOptions& options, keyset::KeySet keys);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Binds and listens; false with a reason in `error`.
    bool Listen(std::string& error);
    int Port() const { return port_; }
    // Serves until the end; returns the process exit status.
    int Run();

private:
    std::unique_ptr<Session> NewSession() const;
    void Accept();
    // Handles one readable client; false when the connection is to close.
    bool Serve(int fd, Session& session);
    void Record(const Bytes& request) const;

    SimOptions options_;
    keyset::KeySet keys_;
    int listener_ = -1;
    int port_ = 0;
    std::map<int, std::unique_ptr<Session>> clients_;
};

}  // namespace smsim
