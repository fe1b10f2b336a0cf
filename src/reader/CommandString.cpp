/*
 * Checks a whole command string and splits it into APDUs in one pass, filling the caller's vector
 * only once every declared APDU has been found.
 */
#include "CommandString.h"

#include <cstring>

#include "text/HexText.h"

namespace {

// The byte at text[at..at+1], or -1 when either digit is missing or not hex.
int ByteAt(std::string_view text, std::size_t at)
{
    if (at + 2 > text.size())
        return -1;
    const int high = HexText::DigitValue(text[at]);
    const int low = HexText::DigitValue(text[at + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace

bool CommandString::Parse(const char* text, std::vector<Apdu>& apdus)
{
    apdus.clear();
    if (text == nullptr)
        return false;
    const std::string_view all(text, std::strlen(text));
    // For example, "0102AABB" holds one APDU of 2 bytes, "AABB". A count of 00 gives an empty but
    // successful parse.
    const int count = ByteAt(all, 0);
    if (count < 0)
        return false;

    std::vector<Apdu> found;
    std::size_t at = 2;
    for (int i = 0; i < count; ++i) {
        const int length = ByteAt(all, at);
        if (length < 0)
            return false;
        at += 2;
        const std::size_t digits = 2 * static_cast<std::size_t>(length);
        if (at + digits > all.size() || !HexText::IsHex(all.substr(at, digits)))
            return false;
        // The view points into the caller's text, so the APDUs can be used only while that text
        // lives.
        found.push_back({static_cast<std::uint8_t>(length), all.substr(at, digits)});
        at += digits;
    }
    apdus = std::move(found);
    return true;
}
