#pragma once

#include <string>

// A command line run through the shell to its end, what it wrote on
// standard output kept. Redirections belong in the command line: add
// " 2>&1" to keep what it wrote on standard error too.
struct ToolRun {
    explicit ToolRun(const std::string& command);

    // The exit status; -1 when the command could not be started or a
    // signal ended it.
    int status = -1;
    std::string output;

    // The output; throws std::runtime_error with the command and the output
    // unless the command ended with status 0.
    const std::string& Checked() const;

private:
    std::string command_;
};

// sicard-sim run with the arguments: the tail of a command line, so
// redirections such as " 2>&1" may follow them.
ToolRun SimTool(const std::string& arguments);

// sicard-sim run with the arguments as an operator sees it: what it wrote
// on standard error kept in the output with the rest.
ToolRun Tool(const std::string& arguments);
