#pragma once

#include <string>
#include <vector>

namespace platform {

// Libraries that could not be loaded, told in the command trace at once and
// kept for whoever shows the next operator message on a terminal. Each text
// is kept once, and only the latest few, so that a host whose own front end
// never takes them does not collect them without end.
class LoadFailures {
public:
    static void Report(const std::string& text);
    // The failures not yet shown, oldest first, and forgets them.
    static std::vector<std::string> Take();
};

}  // namespace platform
