#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ApduBuilder.h"

namespace cosbuild {

// A command string under construction: a batch of APDUs written as hex text,
// first the number of APDUs, then for each its length and its bytes (two
// upper-case digits per byte). WriteTo puts the whole string into the
// caller's buffer, or writes nothing at all.
//
// What the stand-ins share is here in cosbuild; each family's own command
// bytes (its *Files.cpp) are written out in its stand-in even where another
// maker's builder looks alike: each stand-in answers for one maker's
// library, and shared code would let a change for one family move
// another's commands.
class CommandBatch {
public:
    // Size of the buffer every caller passes as cmdOut, NUL included.
    static constexpr std::size_t kOutputSize = 1000;
    // Builder results: 0 when the command string was written, otherwise
    // kRefused and the caller's buffer is untouched.
    static constexpr int kBuilt = 0;
    static constexpr int kRefused = 1;

    CommandBatch& Add(const ApduBuilder& apdu);

    // The command string; nullopt when an APDU is invalid, there are more
    // than 255 APDUs, or the text with its NUL would not fit kOutputSize.
    std::optional<std::string> Text() const;
    // Copies Text() and its NUL into cmdOut and returns kBuilt; kRefused,
    // with nothing written, for a null cmdOut or when Text() has none.
    int WriteTo(char* cmdOut) const;

private:
    std::vector<ApduBuilder> apdus_;
};

}  // namespace cosbuild
