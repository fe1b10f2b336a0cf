// Watchdata WRITE KEY: adds one key to the key file of the current directory.
#include "qtzcos.h"

#include "CommandBatch.h"
#include "IssuingFields.h"
#include "readerkit/Export.h"

using cosbuild::CommandBatch;
using cosbuild::IssuingFields;

namespace {

// Rights written with every key: usable at any security state; replaced
// (written again under its type and identifier) only after an external
// authentication in the directory.
constexpr std::uint8_t kUsage = 0xF0;
constexpr std::uint8_t kChange = 0xF2;

}  // namespace

// keyParam1 is the key's version (0-255); keyParam2 its error-counter limit
// (0-15, 0 when the card counts no failures), written in both nibbles of the
// counter byte (limit and tries left). keyMode, the level of the key in the
// issuer's key table, is not part of the command: the key goes into the key
// file of the current directory whatever its level.
SICARD_MAKER_EXPORT int Write_KEY(int keyLen, const char* keyType, const char* keyId,
                                  int keyParam1, int keyParam2, const char* keyValue,
                                  int /*keyMode*/, char* cmdOut)
{
    const auto apdu = IssuingFields::WriteKey(keyLen, keyType, keyId, keyParam1, keyParam2,
                                              keyValue, kUsage, kChange);
    if (!apdu)
        return CommandBatch::kRefused;
    return CommandBatch().Add(*apdu).WriteTo(cmdOut);
}
