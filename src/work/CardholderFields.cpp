/*
 * Validates host texts before any command is built. Hex forms of fixed or even length are checked
 * through HexText, and memory-card decimal numbers and the level of a PSAM key usage are parsed
 * here. MemoryNumber and HasMemoryNumber skip the same prefix through MemoryDigits, so they agree
 * on whether a text has digits.
 */
#include "work/CardholderFields.h"

#include <cctype>
#include <cstring>

#include "text/HexText.h"

namespace CardholderFields {

namespace {

// An even number of hex digits between `least` and `most`.
bool IsEvenHex(const char* text, std::size_t least, std::size_t most)
{
    if (text == nullptr)
        return false;
    // Bounding the scan at most+1 lets an overlong text stop one past the limit and fail the
    // length test without being read to its end.
    const std::size_t length = strnlen(text, most + 1);
    return length >= least && length <= most && length % 2 == 0 &&
           HexText::HasDigits(text, length);
}

// Past the leading white space of a memory-card number; `negative` tells
// whether a minus sign stood before its digits.
const char* MemoryDigits(const char* text, bool& negative)
{
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    negative = *text == '-';
    // Only one sign is skipped, so "+-5" leaves "-5", which has no leading digit.
    if (*text == '+' || *text == '-')
        ++text;
    return text;
}

}  // namespace

bool IsPin(const char* text) { return IsEvenHex(text, 2, 12); }

bool IsMemoryCode(const char* text) { return HexText::IsExactly(text, 4); }

bool IsPosition(int fileKind, const char* text)
{
    if (fileKind == 1)
        return HexText::IsExactly(text, 4);
    return HexText::IsExactly(text, 2) || HexText::IsExactly(text, 4);
}

bool IsReadLength(const char* text) { return HexText::IsExactly(text, 2); }

bool IsUpdateData(const char* text) { return IsEvenHex(text, 2, 500); }

int MemoryNumber(const char* text, int limit)
{
    if (text == nullptr)
        return 0;
    bool negative = false;
    text = MemoryDigits(text, negative);
    long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        value = value * 10 + (*text - '0');
        // The value is checked after each digit, so a long run cannot overflow. With a limit of
        // 255, "300" reaches 300 at its third digit and returns -1.
        if (value > limit)
            return -1;
    }
    // A minus sign before zero is accepted: "-0" gives 0, while "-5" gives -1.
    return negative && value != 0 ? -1 : static_cast<int>(value);
}

bool HasMemoryNumber(const char* text)
{
    if (text == nullptr)
        return false;
    bool negative = false;
    return std::isdigit(static_cast<unsigned char>(*MemoryDigits(text, negative)));
}

int KeyLevel(const char* keyUsage)
{
    if (!HexText::IsExactly(keyUsage, 2))
        return -1;
    // Only the high nibble decides the level: "2F" masks to 0x20 and gives 1, while "80" gives -1.
    switch (HexText::ParseNumber(keyUsage, 16) & 0xF0) {
    case 0x00: return 0;
    case 0x20: return 1;
    case 0x40: return 2;
    case 0x60: return 3;
    default: return -1;
    }
}

}  // namespace CardholderFields
