#pragma once

#include <string>

// Where a trace line goes, the part of TraceFile that differs between the
// systems: `text` appended to the file at `path` in a single write ("-" is
// standard error), the file opened as TraceFile describes. A file that
// cannot be opened or written loses the text and nothing else happens.
class TraceOutput {
public:
    static void Append(const char* path, const std::string& text);
};
