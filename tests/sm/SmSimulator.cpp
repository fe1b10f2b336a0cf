/*
 * Starts sicard-smsim as a child process, with the source tree's key set and a request record in
 * the object's own folder, then reads the listening port from the child's first output line.
 * Requests reads the record back, one hex line per request. The write end of the child's stdin
 * pipe stays open for the object's lifetime and is closed first in the destructor, before SIGTERM
 * and a wait that reaps the child.
 */
#include "SmSimulator.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace {

std::vector<std::uint8_t> FromHex(const std::string& line)
{
    std::vector<std::uint8_t> bytes;
    // Takes two hex digits per byte, so an odd trailing character is dropped and an empty line
    // gives an empty request. stoi throws on anything that is not hex.
    for (std::size_t i = 0; i + 1 < line.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace

std::string SmSimulator::KeySetPath() { return SICARD_SOURCE_DIR "/sim/keyset/keyset.json"; }

SmSimulator::SmSimulator(const std::vector<std::string>& arguments)
{
    // The fixed arguments come first, and the caller's arguments follow them.
    std::vector<std::string> all = {SICARD_BIN_DIR "/sicard-smsim", "--watch-stdin", "--keyset",
                                    KeySetPath(), "--record", dir_.File("requests.txt")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int input[2];
    int output[2];
    if (pipe(input) != 0 || pipe(output) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        close(input[0]);
        close(input[1]);
        close(output[0]);
        close(output[1]);
        execv(argv[0], argv.data());
        // If execv fails, the child exits with 127. The parent then reads end of file with no
        // colon and throws below.
        _exit(127);
    }
    close(input[0]);
    // The parent closes its copies of the child's ends, so the read loop sees end of file once the
    // child closes its output.
    close(output[1]);
    stdinFd_ = input[1];

    // The first line names the port: "... listening on 127.0.0.1:<port>".
    std::string line;
    char c;
    while (read(output[0], &c, 1) == 1 && c != '\n')
        line += c;
    // Only the first line is read, and the read end is closed right after it.
    close(output[0]);
    const auto colon = line.rfind(':');
    if (colon == std::string::npos)
        throw std::runtime_error("sicard-smsim did not start: " + line);
    port_ = std::stoi(line.substr(colon + 1));
}

SmSimulator::~SmSimulator()
{
    if (stdinFd_ >= 0)
        close(stdinFd_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

std::vector<std::vector<std::uint8_t>> SmSimulator::Requests() const
{
    std::vector<std::vector<std::uint8_t>> requests;
    std::ifstream in(dir_.File("requests.txt"));
    std::string line;
    while (std::getline(in, line))
        requests.push_back(FromHex(line));
    return requests;
}

std::vector<std::string> SmSimulator::TextRequests() const
{
    std::vector<std::string> texts;
    // Each request's bytes become a string, so text requests such as "READIK" compare directly.
    for (const auto& request : Requests())
        texts.emplace_back(request.begin(), request.end());
    return texts;
}
