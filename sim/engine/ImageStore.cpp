#include "ImageStore.h"

#include <cerrno>
#include <cstring>

#include "CardImageJson.h"
#include "file/AtomicFile.h"

namespace sim {

namespace {

using storage::AtomicFile;
using json = nlohmann::ordered_json;

std::string SystemError(const std::string& what, const std::string& path, int error)
{
    return what + " " + path + ": " + std::strerror(error);
}

std::string ReadImage(const std::string& path)
{
    AtomicFile::ReadResult read = AtomicFile::Read(path, ImageStore::kMaxImageBytes);
    switch (read.status) {
    case AtomicFile::ReadStatus::Ok:
        return std::move(read.text);
    case AtomicFile::ReadStatus::NotRegular:
        throw ImageError(path + ": not a regular file");
    case AtomicFile::ReadStatus::TooLarge:
        throw ImageError(path + ": larger than " + std::to_string(ImageStore::kMaxImageBytes) +
                         " bytes");
    case AtomicFile::ReadStatus::Missing:
    case AtomicFile::ReadStatus::Failed:
        break;
    }
    throw ImageError(SystemError("cannot open", path, read.error));
}

// The parser's own texts quote the input, which may be key material: only
// the kind of fault and its place are told.
json Parse(const std::string& path, const std::string& text)
{
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        throw ImageError(path + ": not JSON (syntax error at byte " + std::to_string(e.byte) + ")");
    } catch (const json::exception&) {
        throw ImageError(path + ": not JSON (a number out of range)");
    }
}

}  // namespace

CardImage ImageStore::Load(const std::string& path)
{
    AtomicFile::RemoveStaleTemporaries(path);
    const json document = Parse(path, ReadImage(path));
    try {
        return CardImageJson::FromJson(document);
    } catch (const ImageError& e) {
        throw ImageError(path + ": " + e.what());
    } catch (const json::exception&) {
        throw ImageError(path + ": not a card image");
    }
}

void ImageStore::Save(const std::string& path, const CardImage& image)
{
    std::string text;
    try {
        text = CardImageJson::ToJson(image).dump(2) + "\n";
    } catch (const json::exception&) {
        throw ImageError("cannot write " + path + ": a text of the image is not UTF-8");
    }
    if (!AtomicFile::Replace(path, text))
        throw ImageError(SystemError("cannot write", path, errno));
}

}  // namespace sim
