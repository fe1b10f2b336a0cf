#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// One call of a CRET builder and what it must give: the exact byte batch
// (as upper-case hex, count byte included), or (expected nullopt) a refusal
// that leaves the batch untouched.
struct ByteBatchCase {
    std::string name;
    std::function<int(unsigned char* batch)> build;
    std::optional<std::string> expected;
    std::size_t capacity = 256;

    // Runs the call on a batch filled with a marker and checks the result,
    // the batch, and that nothing past the batch's last command was written.
    void Check() const;
};

void PrintTo(const ByteBatchCase& c, std::ostream* out);

// Upper-case hex of bytes; the bytes of a hex text.
std::string Hex(const unsigned char* bytes, std::size_t count);
std::vector<unsigned char> Bytes(const std::string& hex);
