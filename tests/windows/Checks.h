#pragma once

#include <string>

// The verdict of one run of the test host: every failed check is printed
// with what was expected, and the run fails when any check failed.
class Checks {
public:
    // Records one check; prints `what` when it failed. Returns `passed`.
    static bool That(bool passed, const std::string& what);
    static bool Equal(const std::string& actual, const std::string& expected,
                      const std::string& what);
    static bool Equal(long actual, long expected, const std::string& what);
    static int Failures();
};
