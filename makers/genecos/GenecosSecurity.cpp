// Generic builders of the security commands: challenge, PIN verification,
// change and reload, external and internal authentication, card and
// application block.
#include "genecos.h"

#include "ApduBuilder.h"
#include "CommandBatch.h"
#include "TextArgument.h"
#include "readerkit/Export.h"

using cosbuild::ApduBuilder;
using cosbuild::CommandBatch;
using cosbuild::TextArgument;

namespace {

constexpr int kRefused = CommandBatch::kRefused;

// A PIN: 1 to 6 bytes as 2 to 12 hex digits (decimal digits, an odd count
// padded with F).
bool IsPin(const char* pin)
{
    return TextArgument::IsHexBetween(pin, 2, 12);
}

bool IsByte(const char* text)
{
    return TextArgument::IsHex(text, 2);
}

bool IsMac(const char* mac)
{
    return TextArgument::IsHex(mac, 8);
}

// A command with one byte of P2 from the caller and 8 bytes of data.
int KeyedEightBytes(std::uint8_t ins, const char* keyId, const char* data, char* cmdOut)
{
    if (!IsByte(keyId) || !TextArgument::IsHex(data, 16))
        return kRefused;
    const auto p2 = static_cast<std::uint8_t>(*TextArgument::HexValue(keyId, 2));
    return CommandBatch().Add(ApduBuilder(0x00, ins, 0x00, p2).Data(data)).WriteTo(cmdOut);
}

// A secure-messaging command whose only data is its 4-byte MAC.
int MacOnly(std::uint8_t ins, std::uint8_t p2, const char* mac, char* cmdOut)
{
    if (!IsMac(mac))
        return kRefused;
    return CommandBatch().Add(ApduBuilder(0x84, ins, 0x00, p2).Data(mac)).WriteTo(cmdOut);
}

}  // namespace

SICARD_MAKER_EXPORT int Get_Rand(int length, char* cmdOut)
{
    if (length != 4 && length != 8)
        return kRefused;
    return CommandBatch()
        .Add(ApduBuilder(0x00, 0x84, 0x00, 0x00).Le(static_cast<std::uint8_t>(length)))
        .WriteTo(cmdOut);
}

SICARD_MAKER_EXPORT int Veri_PIN(const char* pinId, const char* pin, char* cmdOut)
{
    if (!IsByte(pinId) || !IsPin(pin))
        return kRefused;
    const auto p2 = static_cast<std::uint8_t>(*TextArgument::HexValue(pinId, 2));
    return CommandBatch().Add(ApduBuilder(0x00, 0x20, 0x00, p2).Data(pin)).WriteTo(cmdOut);
}

SICARD_MAKER_EXPORT int Ex_Auth(const char* keyId, const char* cryptogram, char* cmdOut)
{
    return KeyedEightBytes(0x82, keyId, cryptogram, cmdOut);
}

SICARD_MAKER_EXPORT int Inter_Auth(const char* keyId, const char* data, char* cmdOut)
{
    return KeyedEightBytes(0x88, keyId, data, cmdOut);
}

SICARD_MAKER_EXPORT int Card_Block(const char* mac, char* cmdOut)
{
    return MacOnly(0x16, 0x00, mac, cmdOut);
}

SICARD_MAKER_EXPORT int App_Block(const char* mac, char* cmdOut)
{
    return MacOnly(0x1E, 0x01, mac, cmdOut);
}

SICARD_MAKER_EXPORT int Change_PIN(const char* oldPin, const char* newPin, char* cmdOut)
{
    if (!IsPin(oldPin) || !IsPin(newPin))
        return kRefused;
    return CommandBatch()
        .Add(ApduBuilder(0x80, 0x5E, 0x01, 0x00).Data(oldPin).Data(0xFF).Data(newPin))
        .WriteTo(cmdOut);
}

SICARD_MAKER_EXPORT int Reload_PIN(const char* pinBlock, const char* mac, char* cmdOut)
{
    if (!TextArgument::IsHex(pinBlock, 16) || !IsMac(mac))
        return kRefused;
    return CommandBatch()
        .Add(ApduBuilder(0x84, 0x24, 0x00, 0x01).Data(pinBlock).Data(mac))
        .WriteTo(cmdOut);
}
