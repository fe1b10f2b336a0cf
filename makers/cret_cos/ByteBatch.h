#pragma once

#include <cstddef>
#include <cstdint>

#include "ApduBuilder.h"

// The CRET library's output: a byte batch, the count of commands, then each
// command's length and bytes. Every builder of this library makes one
// command.
class ByteBatch {
public:
    static constexpr std::size_t kSize = 256;
    static constexpr std::size_t kPurseSize = 1000;
    static constexpr int kBuilt = 0;
    static constexpr int kRefused = 1;

    // Writes 01, the command's length and its bytes; kRefused with nothing
    // written when the batch pointer is null, the command is invalid, or the
    // batch would not fit `capacity` bytes.
    static int Write(const cosbuild::ApduBuilder& apdu, unsigned char* batch,
                     std::size_t capacity = kSize);
    // The 2 bytes a fid points to as one identifier; false for a null pointer.
    static bool FileId(const unsigned char* fid, std::uint16_t& fileId);
};
