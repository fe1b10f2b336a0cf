#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TempDir.h"

// sicard-smsim started for one test: on a port the system chooses, with the
// source tree's key set, recording every request it receives. It ends when
// the object goes away.
class SmSimulator {
public:
    // `arguments`: the mode and fault switches, e.g. {"--mode", "30"}.
    explicit SmSimulator(const std::vector<std::string>& arguments);
    ~SmSimulator();
    SmSimulator(const SmSimulator&) = delete;
    SmSimulator& operator=(const SmSimulator&) = delete;

    int Port() const { return port_; }
    // Every request received so far, in order.
    std::vector<std::vector<std::uint8_t>> Requests() const;
    // The same requests as text (the "五十六所" protocol is ASCII).
    std::vector<std::string> TextRequests() const;

    static std::string KeySetPath();

private:
    TempDir dir_;
    pid_t pid_ = -1;
    int stdinFd_ = -1;
    int port_ = 0;
};
