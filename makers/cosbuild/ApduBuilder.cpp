/*
 * Collects a command APDU's header, data and Le, then checks it and lays it out as bytes. The Data
 * overloads only append, so IsValid decides once, at the end, whether the whole command is usable.
 * Bytes is meant to be taken after IsValid has passed.
 */
#include "ApduBuilder.h"

#include <cstring>
#include <string_view>

#include "text/HexText.h"

namespace cosbuild {

ApduBuilder::ApduBuilder(std::uint8_t cla, std::uint8_t ins, std::uint8_t p1, std::uint8_t p2)
    : header_{cla, ins, p1, p2}
{
}

ApduBuilder& ApduBuilder::Data(std::uint8_t byte)
{
    data_.push_back(byte);
    return *this;
}

ApduBuilder& ApduBuilder::Data(const std::vector<std::uint8_t>& bytes)
{
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
}

ApduBuilder& ApduBuilder::Data(const char* hex)
{
    // A text longer than any APDU can carry is not even scanned to its end.
    const std::size_t length = hex != nullptr ? strnlen(hex, 2 * kMaxLength + 1) : 0;
    // At most 510 digits (255 bytes) are converted. A longer, null or malformed text leaves data_
    // unchanged, and wellFormed_ then stays false, so IsValid fails from then on.
    const auto bytes = hex != nullptr && length <= 2 * kMaxLength
                           ? HexText::ToBytes(std::string_view(hex, length))
                           : std::nullopt;
    if (!bytes) {
        wellFormed_ = false;
        return *this;
    }
    return Data(*bytes);
}

ApduBuilder& ApduBuilder::Le(std::uint8_t le)
{
    le_ = le;
    return *this;
}

bool ApduBuilder::IsValid() const
{
    if (!wellFormed_ || data_.size() > 0xFF)
        return false;
    // Header 4, then Lc plus the data, then Le: 249 data bytes with Le give 4 + 1 + 249 + 1 = 255,
    // which fits; 250 give 256 and fail.
    const std::size_t length =
        sizeof header_ + (data_.empty() ? 0 : 1 + data_.size()) + (le_ ? 1 : 0);
    return length <= kMaxLength;
}

std::vector<std::uint8_t> ApduBuilder::Bytes() const
{
    std::vector<std::uint8_t> bytes(header_, header_ + sizeof header_);
    if (!data_.empty()) {
        bytes.push_back(static_cast<std::uint8_t>(data_.size()));
        bytes.insert(bytes.end(), data_.begin(), data_.end());
    }
    if (le_)
        bytes.push_back(*le_);
    return bytes;
}

}  // namespace cosbuild
