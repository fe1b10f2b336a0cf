/*
 * Counts failures in one counter shared by every case of the host, printing each failed check as
 * it happens and flushing at once. Each Equal turns its pair into a got/expected description and
 * passes the comparison to That.
 */
#include "Checks.h"

#include <cstdio>

namespace {

int failures = 0;

}  // namespace

bool Checks::That(bool passed, const std::string& what)
{
    if (!passed) {
        ++failures;
        std::printf("FAILED: %s\n", what.c_str());
        std::fflush(stdout);
    }
    return passed;
}

bool Checks::Equal(const std::string& actual, const std::string& expected, const std::string& what)
{
    return That(actual == expected,
                what + ": got \"" + actual + "\", expected \"" + expected + "\"");
}

bool Checks::Equal(long actual, long expected, const std::string& what)
{
    return That(actual == expected, what + ": got " + std::to_string(actual) + ", expected " +
                                         std::to_string(expected));
}

int Checks::Failures() { return failures; }
