/*
 * Converts between bytes and upper-case hex, and runs one batch builder on capacity bytes set to
 * 0xA5. The batch's end is found by walking the count byte and each command's length byte, and
 * only then is the batch compared as hex.
 */
#include "ByteBatchCase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

constexpr unsigned char kMarker = 0xA5;

}  // namespace

std::string Hex(const unsigned char* bytes, std::size_t count)
{
    std::string text;
    char digits[3];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        text += digits;
    }
    return text;
}

std::vector<unsigned char> Bytes(const std::string& hex)
{
    std::vector<unsigned char> bytes;
    // A trailing odd digit is dropped, and a pair that is not hex makes stoi throw.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

void ByteBatchCase::Check() const
{
    std::vector<unsigned char> batch(capacity, kMarker);
    const int result = build(batch.data());
    if (!expected) {
        EXPECT_NE(result, 0) << name;
        EXPECT_EQ(std::vector<unsigned char>(capacity, kMarker), batch)
            << name << " wrote into the batch";
        return;
    }
    ASSERT_EQ(result, 0) << name;
    // The batch's own length: the count, then each command's length and bytes.
    std::size_t end = 1;
    // For the batch 02 03 AA BB CC 01 DD, end goes 1, 5, 7; the capacity bound stops a corrupt
    // length byte from reading past the vector, and the assert below catches it.
    for (unsigned i = 0; i < batch[0] && end < capacity; ++i)
        end += 1 + batch[end];
    ASSERT_LE(end, capacity) << name;
    EXPECT_EQ(Hex(batch.data(), end), *expected) << name;
    for (std::size_t i = end; i < capacity; ++i)
        ASSERT_EQ(batch[i], kMarker) << name << ": byte " << i << " written past the batch";
}

void PrintTo(const ByteBatchCase& c, std::ostream* out)
{
    *out << c.name;
}
