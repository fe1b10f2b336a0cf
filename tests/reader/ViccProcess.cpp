/*
 * Runs the sicard-vicc program from the build's bin folder as a child process that serves a card
 * image on the given port, optionally with --t0. The destructor sends SIGTERM and waits, so the
 * child ends with the object.
 */
#include "ViccProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

ViccProcess::ViccProcess(const std::string& image, int vpcdPort, bool t0)
{
    const std::string program = std::string(SICARD_BIN_DIR) + "/sicard-vicc";
    const std::string port = std::to_string(vpcdPort);
    // The argument pointers refer to program, port and image, which all outlive execv; execv needs
    // the terminating nullptr added below.
    std::vector<const char*> args{program.c_str(), "--port", port.c_str()};
    if (t0)
        args.push_back("--t0");
    args.push_back(image.c_str());
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        execv(program.c_str(), const_cast<char* const*>(args.data()));
        // If exec fails, the child exits at once instead of running on through the test's code and
        // its exit handlers.
        _exit(127);
    }
}

ViccProcess::~ViccProcess()
{
    // pid_ stays -1 if fork failed, so there is no child to stop.
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}
