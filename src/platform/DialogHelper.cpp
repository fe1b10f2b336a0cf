/*
 * Finds the helper program and writes the whole request into one pipe. It then starts the helper
 * with that pipe as standard input and a second pipe as standard output, reads the output to end
 * of file and reaps the child. The answer's keys decide the result: "end" means Answered, "shown"
 * without "end" means Died, and anything else is NotShown with a reason built from the exit
 * status. A missing helper, a pipe error or a failed spawn also returns NotShown with its reason.
 */
#include "DialogHelper.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

extern char** environ;

namespace platform {
namespace {

constexpr const char* kProgram = "sicard-dialog";
// The request is written into the pipe before the helper starts, so it must
// fit in the pipe's buffer; texts of the operator UI are far shorter.
constexpr std::size_t kLargestRequest = 60000;

std::string LibraryFolder()
{
    // dladdr on one of this library's own functions names the shared object it was loaded from,
    // not the host program. A path with no slash gives an empty folder.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 || info.dli_fname == nullptr)
        return {};
    const std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsProgram(const std::string& path)
{
    struct stat status{};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

class Pipe {
public:
    // O_CLOEXEC keeps these ends out of any program the host starts. The dup2 actions in Spawn
    // give the helper its own copies, which do not carry the flag.
    Pipe() { ok_ = pipe2(ends_, O_CLOEXEC) == 0; }
    ~Pipe() { CloseRead(), CloseWrite(); }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool Ok() const { return ok_; }
    int Read() const { return ends_[0]; }
    int Write() const { return ends_[1]; }
    void CloseRead() { Close(ends_[0]); }
    void CloseWrite() { Close(ends_[1]); }

private:
    static void Close(int& fd)
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    int ends_[2] = {-1, -1};
    bool ok_ = false;
};

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// Waits for exactly our child. A host that ignores SIGCHLD or reaps every
// child itself leaves nothing to wait for; the answer read from the pipe
// still tells what happened.
int WaitFor(pid_t pid)
{
    int status = 0;
    // Returns -1 when waitpid fails for any reason but an interrupt, such as there being no such
    // child left to wait for.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

std::string Describe(int status)
{
    if (status < 0)
        return "it ended before showing a window";
    if (WIFSIGNALED(status))
        return "it was ended by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return "it could not be started";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        return "it could not open the display";
    return "it ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// Starts the helper with its standard input and output on the pipes and
// nothing else of the host's: every other descriptor is closed, the signal
// mask cleared and every signal at its default.
pid_t Spawn(const std::string& path, const Pipe& request, const Pipe& answer)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, request.Read(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, answer.Write(), STDOUT_FILENO);
    // Every descriptor above standard error is closed in the child, so the helper keeps only the
    // two pipe ends and the host's standard error.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Without these flags posix_spawn would ignore the empty mask and the default dispositions set
    // above.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char> program(path.begin(), path.end());
    program.push_back('\0');
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

std::string DialogHelper::Locate()
{
    std::vector<std::string> folders;
    if (const char* searchPath = std::getenv("SICARD_DRIVER_PATH")) {
        std::stringstream list(searchPath);
        std::string folder;
        while (std::getline(list, folder, ':'))
            if (!folder.empty())
                folders.push_back(folder);
    }
    const std::string own = LibraryFolder();
    if (!own.empty()) {
        folders.push_back(own);
        // <prefix>/lib and <prefix>/lib/<multiarch> both lie under the prefix.
        for (const std::string& prefix : {own + "/..", own + "/../.."}) {
            folders.push_back(prefix + "/libexec/tolvariccard");
            folders.push_back(prefix + "/libexec");
        }
    }
    // The first folder holding an executable regular file wins, so SICARD_DRIVER_PATH overrides
    // the installed copy.
    for (const auto& folder : folders) {
        const std::string path = folder + "/" + kProgram;
        if (IsProgram(path))
            return path;
    }
    return {};
}

DialogHelper::Result DialogHelper::Run(const DialogWire& request)
{
    Result result;
    const std::string path = Locate();
    if (path.empty()) {
        result.problem = std::string(kProgram) + " was not found";
        return result;
    }
    const std::string text = request.Text();
    Pipe input;
    Pipe output;
    // The write has to finish before the helper exists, because nothing reads the pipe yet. A
    // request over kLargestRequest is refused rather than risking a write that blocks.
    if (!input.Ok() || !output.Ok() || text.size() > kLargestRequest ||
        !WriteAll(input.Write(), text)) {
        result.problem = "no pipe to " + path;
        return result;
    }
    // Closing the write end now lets the helper see end of file once it has read the request.
    input.CloseWrite();
    const pid_t pid = Spawn(path, input, output);
    if (pid < 0) {
        result.problem = path + " could not be started";
        return result;
    }
    // The parent must drop its copy of the output's write end, or ReadAll would never see end of
    // file after the helper exits.
    input.CloseRead();
    output.CloseWrite();
    const std::string answer = ReadAll(output.Read());
    // The child is reaped only after its output closes. Its status is used only to describe a
    // helper that gave no recognised answer.
    const int status = WaitFor(pid);

    result.answer = DialogWire(answer);
    if (result.answer.Has("end"))
        result.status = Status::Answered;
    else if (result.answer.Has("shown"))
        result.status = Status::Died;
    else
        result.problem = path + ": " + Describe(status);
    return result;
}

}  // namespace platform
