#include "CommandBuilder.h"

#include <cstdio>

#include "text/HexText.h"

namespace {

constexpr std::size_t kLargest = 0xFF;  // a count, a length or Lc is one byte
constexpr std::size_t kHeaderDigits = 8;

std::string Joined(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (std::string_view part : parts)
        text += part;
    return text;
}

// The number of bytes `hex` holds, or kLargest + 1 when it is not whole
// bytes of hex digits or does not fit one length byte.
std::size_t Bytes(const std::string& hex)
{
    if (hex.size() % 2 != 0 || hex.size() > 2 * kLargest || !HexText::IsHex(hex))
        return kLargest + 1;
    return hex.size() / 2;
}

std::string ByteText(std::size_t value)
{
    char text[3] = {};
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value));
    return text;
}

}  // namespace

CommandBuilder& CommandBuilder::Add(std::initializer_list<std::string_view> parts)
{
    Append(Joined(parts));
    return *this;
}

CommandBuilder& CommandBuilder::AddWithData(std::string_view header,
                                            std::initializer_list<std::string_view> data)
{
    const std::string dataHex = Joined(data);
    const std::size_t length = Bytes(dataHex);
    if (header.size() != kHeaderDigits || length == 0 || length > kLargest)
        refused_ = true;
    else
        Append(std::string(header) + ByteText(length) + dataHex);
    return *this;
}

std::string CommandBuilder::Text() const
{
    return refused_ ? std::string() : ByteText(count_) + apdus_;
}

void CommandBuilder::Append(const std::string& apdu)
{
    const std::size_t length = Bytes(apdu);
    if (length == 0 || length > kLargest || count_ == kLargest) {
        refused_ = true;
        return;
    }
    apdus_ += ByteText(length) + apdu;
    ++count_;
}
