#pragma once

#include <sys/types.h>

#include <string>

// sicard-vicc serving a card image to vpcd (pcscd's, or a test's own) from
// a child process. When the object goes away the child is asked to end
// (SIGTERM) and killed if it has not ended within five seconds.
class ViccProcess {
public:
    ViccProcess(const std::string& image, int vpcdPort, bool t0);
    ~ViccProcess();
    ViccProcess(const ViccProcess&) = delete;
    ViccProcess& operator=(const ViccProcess&) = delete;

    // Asks it to end (SIGTERM) and gives its exit status, -1 when it did not
    // end within five seconds or ended by a signal.
    int Stop();
    // Waits for it to end on its own; status as Stop.
    int Wait();

private:
    pid_t pid_ = -1;
};
