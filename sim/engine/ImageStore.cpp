/*
 * Reads a card image file whole, parses it as JSON and converts it with CardImageJson::FromJson.
 */
#include "ImageStore.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "CardImageJson.h"

namespace sim {

CardImage ImageStore::Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ImageError("cannot open " + path + ": " + std::strerror(errno));
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::ordered_json document;
    // Parse errors and ImageErrors from the conversion are rethrown with the path in front, so the
    // message names the file.
    try {
        document = nlohmann::ordered_json::parse(text.str());
    } catch (const nlohmann::ordered_json::parse_error& e) {
        throw ImageError(path + ": not JSON: " + e.what());
    }
    try {
        return CardImageJson::FromJson(document);
    } catch (const ImageError& e) {
        throw ImageError(path + ": " + e.what());
    }
}

}  // namespace sim
