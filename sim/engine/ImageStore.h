#pragma once

#include <string>

#include "CardImage.h"

namespace sim {

// Card images on disk. Save replaces the file atomically (a private
// temporary file beside it, flushed and renamed over it), so a reader, or
// a process killed while writing, sees either the old image or the new one,
// never half of one. Load first removes the temporaries such a killed
// writer left.
class ImageStore {
public:
    // Images larger than this are refused unread: a real card holds far less.
    static constexpr std::size_t kMaxImageBytes = 4 * 1024 * 1024;

    // Throws ImageError when the file cannot be read or is not a card image;
    // the message names the file and the field at fault, never a value.
    static CardImage Load(const std::string& path);
    // Throws ImageError when the image cannot be written; the old file is
    // then left as it was.
    static void Save(const std::string& path, const CardImage& image);
};

}  // namespace sim
