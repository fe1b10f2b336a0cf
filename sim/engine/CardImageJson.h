#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "CardImage.h"
#include "ImageError.h"

namespace sim {

// Card images as readable JSON: hex texts for bytes, names for kinds and
// families, the file tree nested as on the card.
class CardImageJson {
public:
    static constexpr int kFormatVersion = 1;

    // With maskKeys the key values are replaced by asterisks (for display).
    static nlohmann::ordered_json ToJson(const CardImage& image, bool maskKeys = false);
    // Throws ImageError on a missing or malformed field.
    static CardImage FromJson(const nlohmann::ordered_json& document);
};

}  // namespace sim
