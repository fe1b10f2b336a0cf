#include "SimulatedCounter.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

void SimulatedCounter::NewCard(const std::string& options, const std::string& file)
{
    SimTool("new --force " + options + " " + File(file) + " 2>&1");
}

void SimulatedCounter::NewUserCard(const std::string& options)
{
    NewCard(options, kUserFile);
}

void SimulatedCounter::NewPsam(const std::string& options)
{
    NewCard("--family psam " + options, kPsamFile);
}

bool SimulatedCounter::TryNewCards(const std::string& userOptions,
                                   const std::string& psamOptions)
{
    try {
        NewUserCard(userOptions);
        NewPsam(psamOptions);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

bool SimulatedCounter::CommandUnknown() const
{
    for (const auto& message : host_->messages) {
        if (message.text.find("0x6d00") != std::string::npos)
            return true;
    }
    return false;
}

std::string SimulatedCounter::UserCardImage() const
{
    std::ostringstream text;
    text << std::ifstream(UserCardFile()).rdbuf();
    return text.str();
}
