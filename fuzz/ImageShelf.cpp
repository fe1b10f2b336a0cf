/*
 * Loads each .json image in SICARD_FUZZ_IMAGES once, sorted by path so an index names the same
 * image in every run. Each image is kept both as the loader's JSON document and as its raw file
 * text. Image builds a new CardImage from the stored document on each call.
 */
#include "ImageShelf.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CardImageJson.h"
#include "ImageStore.h"

const ImageShelf& ImageShelf::Get()
{
    static const ImageShelf shelf;
    return shelf;
}

ImageShelf::ImageShelf()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(SICARD_FUZZ_IMAGES))
        if (entry.path().extension() == ".json")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        // Through the loader, so that a broken image stops the run at once.
        const sim::CardImage image = sim::ImageStore::Load(path.string());
        documents_.push_back(sim::CardImageJson::ToJson(image));
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        texts_.push_back(text.str());
    }
    // An empty shelf would make the modulo in Image and Text divide by zero.
    if (documents_.empty()) {
        std::fprintf(stderr, "no card images in %s\n", SICARD_FUZZ_IMAGES);
        std::abort();
    }
}

sim::CardImage ImageShelf::Image(std::size_t index) const
{
    // For example, index 7 with 3 images gives image 1.
    return sim::CardImageJson::FromJson(documents_[index % documents_.size()]);
}
