#pragma once

#include <string>

// The process-wide set-up every fuzz program shares.
class FuzzEnvironment {
public:
    // A private folder for the files a harness writes (settings files, card
    // images, scripts), on a memory file system when there is one, so that
    // the many small writes and fsyncs of a run cost little. Made once,
    // removed at exit.
    static const std::string& Folder();

    // Points SICARD_DRIVER_PATH at the built stand-ins.
    static void PointAtMakerLibraries();
    // Points SICARD_DRIVER_PATH at the built stand-ins and loads each of
    // them for good. A stand-in's coverage counters must stay mapped while
    // the fuzzer runs, and the drivers free their libraries after every use.
    static void PinMakerLibraries();

    // Writes `text` to `path`; aborts when it could not, so that no run
    // goes on with what an earlier one left there.
    static void WriteFile(const std::string& path, const std::string& text);
};
