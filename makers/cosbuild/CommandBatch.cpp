/*
 * Keeps APDUs in the order they were added and turns them into one hex command string only when it
 * is read. Every check happens in Text, so WriteTo never writes a partial string.
 */
#include "CommandBatch.h"

#include <cstdint>
#include <cstring>

#include "text/HexText.h"

namespace cosbuild {

CommandBatch& CommandBatch::Add(const ApduBuilder& apdu)
{
    apdus_.push_back(apdu);
    return *this;
}

std::optional<std::string> CommandBatch::Text() const
{
    if (apdus_.size() > 0xFF)
        return std::nullopt;
    const auto count = static_cast<std::uint8_t>(apdus_.size());
    // The count byte comes first; an empty batch gives just 00.
    std::string text = HexText::FromBytes(&count, 1);
    for (const ApduBuilder& apdu : apdus_) {
        if (!apdu.IsValid())
            return std::nullopt;
        const std::vector<std::uint8_t> bytes = apdu.Bytes();
        const auto length = static_cast<std::uint8_t>(bytes.size());
        text += HexText::FromBytes(&length, 1);
        text += HexText::FromBytes(bytes);
        // Checked after each APDU, so an oversized batch stops early; one 5-byte APDU makes 01, 05
        // and 10 digits: 14 characters plus the NUL.
        if (text.size() + 1 > kOutputSize)
            return std::nullopt;
    }
    return text;
}

int CommandBatch::WriteTo(char* cmdOut) const
{
    if (cmdOut == nullptr)
        return kRefused;
    const std::optional<std::string> text = Text();
    if (!text)
        return kRefused;
    std::memcpy(cmdOut, text->c_str(), text->size() + 1);
    return kBuilt;
}

}  // namespace cosbuild
