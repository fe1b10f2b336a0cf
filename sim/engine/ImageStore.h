#pragma once

#include <string>

#include "CardImage.h"

namespace sim {

// Card images on disk. Save writes a temporary file beside the image,
// flushes it and renames it over the old one, so a reader (or a crash)
// sees either the old image or the new one, never half of one.
class ImageStore {
public:
    // Throws ImageError when the file cannot be read or is not a card image.
    static CardImage Load(const std::string& path);
    // Throws ImageError when the image cannot be written; the old file is
    // then left as it was.
    static void Save(const std::string& path, const CardImage& image);
};

}  // namespace sim
