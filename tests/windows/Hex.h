/*
 * Declares Bytes and the hex conversions; the vector overload of ToHex forwards to the pointer
 * form.
 */
#pragma once

#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

Bytes FromHex(const std::string& hex);
std::string ToHex(const unsigned char* bytes, std::size_t count);
inline std::string ToHex(const Bytes& bytes) { return ToHex(bytes.data(), bytes.size()); }
