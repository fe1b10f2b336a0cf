#pragma once

#include <cstdio>
#include <string>

// Whole lines of input, however long: an answer or a call is never split
// into pieces that the next read would take for something else.
class InputLine {
public:
    // Reads the next line into `line` without its end (\n or \r\n); false
    // at the end of input with nothing read.
    static bool Read(std::FILE* in, std::string& line);
};
