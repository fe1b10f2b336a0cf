/*
 * Runs a command through the shell with popen, appending its standard output in 4096-byte reads
 * until end of file, and turns the pclose result into an exit status. Checked throws on any
 * nonzero status, and SimTool and Tool put the sicard-sim path in front of their arguments.
 */
#include "ToolRun.h"

#include <sys/wait.h>

#include <cstdio>
#include <stdexcept>

ToolRun::ToolRun(const std::string& command) : command_(command)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    const int result = pclose(pipe);
    status = result != -1 && WIFEXITED(result) ? WEXITSTATUS(result) : -1;
}

const std::string& ToolRun::Checked() const
{
    if (status != 0)
        throw std::runtime_error(command_ + " failed: " + output);
    return output;
}

ToolRun SimTool(const std::string& arguments)
{
    return ToolRun(std::string(SICARD_BIN_DIR) + "/sicard-sim " + arguments);
}

ToolRun Tool(const std::string& arguments)
{
    return SimTool(arguments + " 2>&1");
}
