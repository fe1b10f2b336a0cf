#pragma once

#include <sys/types.h>

#include <string>

// sicard-vicc serving a card image to pcscd's vpcd, in a child process that
// is killed when the object goes away.
class ViccProcess {
public:
    ViccProcess(const std::string& image, int vpcdPort, bool t0);
    ~ViccProcess();
    ViccProcess(const ViccProcess&) = delete;
    ViccProcess& operator=(const ViccProcess&) = delete;

private:
    pid_t pid_ = -1;
};
