/*
 * Decides from a command's instruction byte whether a trace hides the command's data, the answer's
 * data or both, and writes bytes as hex with the hidden span starred. Command and Answer ask the
 * two Hides predicates and hand Hex a span to hide; Hex writes the clear bytes before it, "**" for
 * each hidden byte, then the clear bytes after it.
 */
#include "TraceMask.h"

#include <algorithm>

#include "text/HexText.h"

namespace {

// The instruction is the second APDU byte, after CLA.
constexpr std::size_t kInstruction = 1;
constexpr std::uint8_t kCreateFile = 0xE0;
constexpr std::uint8_t kPinFileType = 0x3A;  // first data byte of the CRET PIN file

bool SecretInstruction(std::uint8_t instruction)
{
    switch (instruction) {
    case 0x20:  // VERIFY
    case 0x24:  // CHANGE REFERENCE DATA, PIN RELOAD, PIN UNBLOCK
    case 0x2C:  // RESET RETRY COUNTER
    case 0x5E:  // CHANGE PIN, RELOAD PIN
    case 0x82:  // EXTERNAL AUTHENTICATE
    case 0xC6:  // CRET transport key
    case 0xD4:  // WRITE KEY
    case 0xFA:  // PSAM DES computation
        return true;
    default:
        return false;
    }
}

}  // namespace

bool TraceMask::HidesCommandData(const std::uint8_t* apdu, std::size_t length)
{
    // A command of zero or one byte has no instruction to judge, so it is shown in full.
    if (apdu == nullptr || length <= kInstruction)
        return false;
    const std::uint8_t instruction = apdu[kInstruction];
    if (SecretInstruction(instruction))
        return true;
    // A file creation is hidden only when byte 5, the first data byte, exists: a bare 5-byte
    // header shows whole.
    return instruction == kCreateFile && length > kHeaderLength &&
           apdu[kHeaderLength] == kPinFileType;
}

bool TraceMask::HidesAnswerData(const std::uint8_t* apdu, std::size_t length)
{
    if (HidesCommandData(apdu, length))
        return true;
    if (apdu == nullptr || length <= kInstruction)
        return false;
    return apdu[kInstruction] == 0x88 || apdu[kInstruction] == 0xC0;
}

std::string TraceMask::Command(const std::uint8_t* apdu, std::size_t length)
{
    // For example, a 13-byte VERIFY gives 10 hex digits of header and then 16 stars.
    const std::size_t hideFrom = HidesCommandData(apdu, length) ? kHeaderLength : length;
    return Hex(apdu, length, hideFrom, length);
}

std::string TraceMask::Answer(const std::uint8_t* apdu, std::size_t apduLength,
                              const std::uint8_t* data, std::size_t dataLength)
{
    // Answer data is hidden whole or not at all.
    const std::size_t hideFrom = HidesAnswerData(apdu, apduLength) ? 0 : dataLength;
    return Hex(data, dataLength, hideFrom, dataLength);
}

std::string TraceMask::Hex(const std::uint8_t* bytes, std::size_t length, std::size_t hideFrom,
                           std::size_t hideTo)
{
    if (bytes == nullptr)
        return {};
    // Clamping keeps hideFrom <= hideTo <= length, so no read goes past the buffer; length 3 with
    // span 5..9 becomes 3..3 and hides nothing.
    hideFrom = std::min(hideFrom, length);
    hideTo = std::clamp(hideTo, hideFrom, length);
    std::string hex = HexText::FromBytes(bytes, hideFrom);
    hex.append(2 * (hideTo - hideFrom), '*');
    hex += HexText::FromBytes(bytes + hideTo, length - hideTo);
    return hex;
}
