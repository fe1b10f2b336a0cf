#pragma once

#include <cstdio>
#include <string>
#include <vector>

// What `sicard help FUNCTION` tells about a card function: what it does,
// what each argument means (in the header's order) and a call to copy.
class FunctionHelp {
public:
    struct Entry {
        const char* name;
        const char* summary;
        std::vector<const char*> meanings;  // one per sicard argument
        const char* example;                // the arguments of a sicard call
    };

    static const std::vector<Entry>& All();
    static const Entry* Find(const std::string& name);

    // Prints the help of one function; false when the name is no card function.
    static bool Print(const std::string& name, std::FILE* out);
};
