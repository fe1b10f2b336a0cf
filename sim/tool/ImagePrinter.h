#pragma once

#include <ostream>

#include "CardImage.h"

// A card image as an operator reads it: family, serial number, answer to
// reset and how hosts read its markers, then the file tree (or the memory
// area) with access conditions, records and keys. Key values are shown only
// when asked for.
class ImagePrinter {
public:
    explicit ImagePrinter(bool showKeys) : showKeys_(showKeys) {}
    void Print(const sim::CardImage& image, std::ostream& out) const;

private:
    void PrintFile(const sim::CardFile& file, int depth, std::ostream& out) const;

    bool showKeys_;
};
