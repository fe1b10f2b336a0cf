/*
 * Reads one line byte by byte into a string of any length, dropping a final carriage return.
 */
#include "InputLine.h"

bool InputLine::Read(std::FILE* in, std::string& line)
{
    line.clear();
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(in)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}
