#include "WireTrace.h"

#include <cstdio>
#include <cstdlib>

namespace readerkit {
namespace {

const char* TracePath()
{
    const char* path = std::getenv("SICARD_READER_TRACE");
    return path != nullptr && *path != '\0' ? path : nullptr;
}

// Instructions whose data is a PIN, a security code or a key.
bool CarriesSecret(std::uint8_t instruction)
{
    switch (instruction) {
    case 0x20:  // VERIFY
    case 0x24:  // CHANGE REFERENCE DATA
    case 0x2C:  // RESET RETRY COUNTER
    case 0x5E:  // CHANGE / RELOAD PIN
    case 0xD4:  // WRITE KEY
        return true;
    default:
        return false;
    }
}

std::string Hex(const std::uint8_t* bytes, std::size_t length, std::size_t hideFrom)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(2 * length);
    for (std::size_t i = 0; i < length; ++i) {
        if (i >= hideFrom) {
            hex += "**";
            continue;
        }
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0F];
    }
    return hex;
}

}  // namespace

void WireTrace::Command(const char* maker, const std::string& port, transport::Slot slot,
                        const std::uint8_t* bytes, std::size_t length, std::size_t apduAt)
{
    if (TracePath() == nullptr)
        return;
    // Everything after the APDU header (and Lc) of a secret-carrying command
    // is hidden, a frame's check byte included.
    std::size_t hideFrom = length;
    if (apduAt + 1 < length && CarriesSecret(bytes[apduAt + 1]))
        hideFrom = apduAt + 5;
    Append(maker, port, slot, ">", Hex(bytes, length, hideFrom));
}

void WireTrace::Answer(const char* maker, const std::string& port, transport::Slot slot,
                       const std::uint8_t* bytes, std::size_t length)
{
    if (TracePath() == nullptr)
        return;
    Append(maker, port, slot, "<", Hex(bytes, length, length));
}

void WireTrace::Append(const char* maker, const std::string& port, transport::Slot slot,
                       const char* direction, const std::string& hex)
{
    const char* path = TracePath();
    if (path == nullptr)
        return;
    std::FILE* file = std::fopen(path, "a");
    if (file == nullptr)
        return;
    std::fprintf(file, "%s %s %s %s %s\n", maker, port.c_str(),
                 slot == transport::Slot::User ? "user" : "psam", direction, hex.c_str());
    std::fclose(file);
}

}  // namespace readerkit
