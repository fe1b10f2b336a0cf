/*
 * Forks a child that execs sicard-vicc with the port, an optional --t0 and the image, and keeps
 * its pid until the child is reaped, after which pid_ is -1.
 */
#include "ViccProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

ViccProcess::ViccProcess(const std::string& image, int vpcdPort, bool t0)
{
    const std::string program = std::string(SICARD_BIN_DIR) + "/sicard-vicc";
    const std::string port = std::to_string(vpcdPort);
    std::vector<const char*> args{program.c_str(), "--port", port.c_str()};
    if (t0)
        args.push_back("--t0");
    args.push_back(image.c_str());
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        execv(program.c_str(), const_cast<char* const*>(args.data()));
        _exit(127);
    }
}

ViccProcess::~ViccProcess()
{
    // Stop gives -1 both for an end by a signal and for a timeout, but only after a timeout is
    // pid_ still set, so only then is the child killed and reaped.
    if (pid_ > 0 && Stop() == -1 && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

int ViccProcess::Wait()
{
    for (int i = 0; i < 100 && pid_ > 0; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

int ViccProcess::Stop()
{
    if (pid_ > 0)
        kill(pid_, SIGTERM);
    return Wait();
}
