/*
 * Converts byte vectors to and from hexadecimal text, two uppercase digits per byte.
 */
#include "Hex.h"

#include <cstdio>
#include <cstdlib>

Bytes FromHex(const std::string& hex)
{
    Bytes bytes;
    // An odd trailing digit is dropped: "ABC" yields the single byte 0xAB.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

std::string ToHex(const unsigned char* bytes, std::size_t count)
{
    std::string text;
    char pair[3];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        text += pair;
    }
    return text;
}
