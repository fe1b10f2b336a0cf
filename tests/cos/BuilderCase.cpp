/*
 * Runs one builder call on a buffer filled with '#', and fails the test when a refusal changes any
 * byte or a success differs from the expected text or writes beyond it.
 */
#include "BuilderCase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBufferSize = 1000;
constexpr char kMarker = '#';

}  // namespace

void BuilderCase::Check() const
{
    std::vector<char> buffer(kBufferSize, kMarker);
    const int result = build(buffer.data());
    if (!expected) {
        // On an unexpected success, the first 40 bytes show what was built.
        EXPECT_NE(result, 0) << name << " was built: " << std::string(buffer.data(), 40);
        EXPECT_EQ(std::vector<char>(kBufferSize, kMarker), buffer) << name << " wrote into the buffer";
        return;
    }
    ASSERT_EQ(result, 0) << name;
    const std::size_t length = strnlen(buffer.data(), kBufferSize);
    // A buffer with no NUL in its 1000 bytes stops the check here, before the text is compared.
    ASSERT_LT(length, kBufferSize) << name << ": no NUL";
    EXPECT_EQ(std::string(buffer.data(), length), *expected) << name;
    for (std::size_t i = length + 1; i < kBufferSize; ++i)
        ASSERT_EQ(buffer[i], kMarker) << name << ": byte " << i << " written past the text";
}

void PrintTo(const BuilderCase& c, std::ostream* out)
{
    *out << c.name;
}
