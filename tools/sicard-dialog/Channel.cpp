/*
 * Routes the helper's messages through the `answer` stream, which is standard output until Keep
 * moves it. Keep has to run before any program the toolkit starts, or that program inherits the
 * real answer pipe. Requests are read whole from standard input.
 */
#include "Channel.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

namespace {

std::FILE* answer = stdout;

}  // namespace

void Channel::Keep()
{
    // If any step fails, standard output stays the answer stream and nothing changes.
    const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nothing < 0)
        return;
    // Makes a close-on-exec copy of standard output numbered 3 or above.
    const int kept = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    std::FILE* stream = kept < 0 ? nullptr : fdopen(kept, "w");
    if (stream == nullptr) {
        if (kept >= 0)
            close(kept);
        close(nothing);
        return;
    }
    // From here on, standard output leads to /dev/null.
    dup2(nothing, STDOUT_FILENO);
    close(nothing);
    answer = stream;
}

platform::DialogWire Channel::ReadRequest()
{
    // Reads up to end of file, so the request is complete only once the library closes its end.
    const std::string text((std::istreambuf_iterator<char>(std::cin)),
                           std::istreambuf_iterator<char>());
    return platform::DialogWire(text);
}

void Channel::Shown()
{
    // Several windows may call Shown, but "shown=1" is written only once per process.
    static bool told = false;
    if (told)
        return;
    told = true;
    std::fputs("shown=1\n", answer);
    std::fflush(answer);
}

void Channel::Answer(const platform::DialogWire& fields)
{
    std::fputs(fields.Text().c_str(), answer);
    std::fputs("end=1\n", answer);
    std::fflush(answer);
}
