#pragma once

#include <stdexcept>

namespace sim {

// A card image that cannot be read, made or written; the message names the
// file or the field at fault. Apart from CardImageJson.h, so that code
// which only reports it does not compile the JSON library.
class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace sim
