/*
 * Appends lines to a trace file whose path comes from an environment variable, looked up at every
 * call rather than once. The command trace stamps each line with UTC time to the millisecond, and
 * the reader wire trace writes lines bare. An empty or unset variable turns that trace off.
 */
#include "TraceFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "TraceOutput.h"

namespace {

// 2026-12-12T23:40:01.123Z
std::string UtcTime()
{
    using namespace std::chrono;
    // Flooring to milliseconds leaves subseconds() with exactly three digits. Flooring to days
    // splits off the date, and the rest of the day becomes hh_mm_ss.
    const auto now = floor<milliseconds>(system_clock::now());
    const auto today = floor<days>(now);
    const year_month_day date{today};
    const hh_mm_ss time{now - today};
    char text[64] = {};
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()),
                  static_cast<int>(time.subseconds().count()));
    return text;
}

}  // namespace

TraceFile TraceFile::Commands() { return TraceFile("SICARD_TRACE", true); }

TraceFile TraceFile::Wire() { return TraceFile("SICARD_READER_TRACE", false); }

bool TraceFile::IsOn() const
{
    const char* path = std::getenv(variable_);
    return path != nullptr && *path != '\0';
}

void TraceFile::Append(const std::string& line) const
{
    const char* path = std::getenv(variable_);
    if (path == nullptr || *path == '\0')
        return;
    // The stamp and its space come first only for a stamped trace. The newline is added here, so
    // callers pass lines without one.
    TraceOutput::Append(path, (stamped_ ? UtcTime() + " " : std::string()) + line + "\n");
}
