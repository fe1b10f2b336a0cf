#pragma once

#include <cstddef>

// Checks on the hex texts the host hands to the issuing operations, made
// before anything is sent so that a short or malformed text never reaches
// the card half-formed. Null texts fail every check.
namespace HexField {

// True when the text starts with at least `digits` hex digits (either case).
bool HasDigits(const char* text, std::size_t digits);
// True when the text is exactly `digits` hex digits.
bool IsExactly(const char* text, std::size_t digits);
// True when the text is a file identifier: exactly 4 hex digits.
bool IsFileId(const char* text);

}  // namespace HexField
