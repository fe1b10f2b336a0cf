#pragma once

#include <sys/types.h>

#include <string>

// sicard-vicc run in a child process; killed if still running when the
// object goes away.
class ViccChild {
public:
    ViccChild(const std::string& image, int vpcdPort, bool t0);
    ~ViccChild();
    ViccChild(const ViccChild&) = delete;
    ViccChild& operator=(const ViccChild&) = delete;

    // Asks it to end (SIGTERM) and gives its exit status, -1 when it did not
    // end by itself within five seconds or ended by a signal.
    int Stop();
    // Waits for it to end on its own; status as Stop.
    int Wait();

private:
    pid_t pid_ = -1;
};
