#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

// One call of a command builder and what it must give: the exact command
// string, or (expected nullopt) a refusal that leaves the buffer untouched.
struct BuilderCase {
    std::string name;
    std::function<int(char* cmdOut)> build;
    std::optional<std::string> expected;

    // Runs the call on a 1000-byte buffer filled with a marker and checks the
    // result, the text, and that nothing past the text's NUL was written.
    void Check() const;
};

void PrintTo(const BuilderCase& c, std::ostream* out);
