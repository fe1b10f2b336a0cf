/*
 * Turns the command line into SimOptions fields. Parse walks argv in order: --watch-stdin is the
 * only flag without a value, every other option consumes the next argument, later values replace
 * earlier ones, and each --fault adds to the faults already set. Numbers go through ToInt, and the
 * parse fails unless --mode appears somewhere.
 */
#include "SimOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace smsim {
namespace {

// Accepts only a whole decimal string inside [low, high]; empty text, trailing characters,
// overflow and out-of-range values all return false and leave out untouched.
bool ToInt(const char* text, int low, int high, int& out)
{
    char* end = nullptr;
    // strtol reports overflow only through errno, so it is cleared first.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high)
        return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

const char* SimOptions::Usage()
{
    return "usage: sicard-smsim --mode 30|56|frontend56 [--port N] [--keyset FILE]\n"
           "                    [--record FILE] [--watch-stdin] [--fault NAME]...\n"
           "  --mode 30          a \"三零所\" encryption machine\n"
           "  --mode 56          a \"五十六所\" encryption machine\n"
           "  --mode frontend56  a front-end host in front of a \"五十六所\" machine\n"
           "  --port N           TCP port on 127.0.0.1 (default 0: chosen by the system)\n"
           "  --keyset FILE      key set (default: $SICARD_KEYSET, the installed or the\n"
           "                     source-tree sim/keyset/keyset.json)\n"
           "  --record FILE      append every request received, one hex line each\n"
           "  --watch-stdin      end when standard input is closed\n"
           "  --fault bad-mac         wrong check values and MACs in key answers\n"
           "  --fault close-on-readik a front-end host closes the connection on READIK\n"
           "  --fault truncate=N      every answer cut to N bytes\n"
           "  --fault no-answer       requests are read and never answered\n";
}

const char* SimOptions::ModeName(Mode mode)
{
    switch (mode) {
    case Mode::kMachine30: return "三零所 encryption machine";
    case Mode::kMachine56: return "五十六所 encryption machine";
    case Mode::kFrontEnd56: return "front-end host of a 五十六所 machine";
    }
    // Reached only for a Mode value outside the three enumerators.
    return "";
}

bool SimOptions::Parse(int argc, char** argv, std::string& error)
{
    bool modeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--watch-stdin") {
            watchStdin = true;
            continue;
        }
        // An option that needs a value fails when it is the last argument; a trailing "--help"
        // leaves error empty so the caller prints only the usage.
        if (!hasValue) {
            error = option == "--help" ? "" : "missing value or unknown option: " + option;
            return false;
        }
        const std::string value = argv[++i];
        if (option == "--mode") {
            modeGiven = true;
            // Each failure below assigns error and returns false in one comma expression.
            if (value == "30")
                mode = Mode::kMachine30;
            else if (value == "56")
                mode = Mode::kMachine56;
            else if (value == "frontend56")
                mode = Mode::kFrontEnd56;
            else
                return error = "unknown mode: " + value, false;
        } else if (option == "--port") {
            // Port 0 is accepted and leaves the choice to the system.
            if (!ToInt(value.c_str(), 0, 65535, port))
                return error = "bad port: " + value, false;
        } else if (option == "--keyset") {
            keySetPath = value;
        } else if (option == "--record") {
            recordPath = value;
        } else if (option == "--fault") {
            // For "truncate=N", c_str()+9 skips the nine characters of "truncate=", so
            // "truncate=64" yields 64; a missing N or one outside 1 to 256 is reported as an
            // unknown fault.
            const bool truncate = value.rfind("truncate=", 0) == 0;
            if (value == "bad-mac")
                faults.badMac = true;
            else if (value == "close-on-readik")
                faults.closeOnReadIk = true;
            else if (value == "no-answer")
                faults.noAnswer = true;
            else if (!truncate || !ToInt(value.c_str() + 9, 1, 256, faults.truncate))
                return error = "unknown fault: " + value, false;
        } else {
            error = "unknown option: " + option;
            return false;
        }
    }
    // The default mode in the struct never stands in for an absent --mode.
    if (!modeGiven)
        return error = "--mode is required", false;
    return true;
}

}  // namespace smsim
