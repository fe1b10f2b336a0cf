#pragma once

#include <string>

// A trace file named by an environment variable, read at every line so a
// host can switch tracing on and off while it runs. "-" names standard
// error. A line is appended with a single write, so processes sharing the
// file never interleave inside a line.
//
// The file is created with mode 0600 and never through a symbolic link
// (the link is refused, not followed); an existing file open to others is
// tightened to its owner's permissions. Only regular files and character
// devices are written (a pipe whose reader is gone must not stop the
// process). A file that cannot be opened or written loses the line and
// nothing else happens: tracing never fails a card operation.
class TraceFile {
public:
    // The card library's command trace, SICARD_TRACE: each line begins
    // with the UTC time.
    static TraceFile Commands();
    // The reader stand-ins' trace of their maker interfaces,
    // SICARD_READER_TRACE: lines as given.
    static TraceFile Wire();

    bool IsOn() const;
    // Appends the line and a newline.
    void Append(const std::string& line) const;

private:
    TraceFile(const char* variable, bool stamped) : variable_(variable), stamped_(stamped) {}

    const char* variable_;
    bool stamped_;
};
