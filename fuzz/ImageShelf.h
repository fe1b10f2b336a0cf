#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CardImage.h"

// The card images the engine and vpcd harnesses run on, made with
// sicard-sim and kept in fuzz/images (each family's user card, a memory
// card, the PSAM). Loaded once; every run starts from a fresh copy.
class ImageShelf {
public:
    static const ImageShelf& Get();

    // A fresh image number `index` modulo the count.
    sim::CardImage Image(std::size_t index) const;
    // The JSON file text of image `index` modulo the count.
    const std::string& Text(std::size_t index) const { return texts_[index % texts_.size()]; }

private:
    ImageShelf();

    std::vector<nlohmann::ordered_json> documents_;
    std::vector<std::string> texts_;
};
