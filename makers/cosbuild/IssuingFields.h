#pragma once

#include <cstdint>
#include <optional>

#include "ApduBuilder.h"

namespace cosbuild {

// Fields that the issuing commands of several card families share: new file
// identifiers, short file identifiers, elementary-file and key type bytes,
// and the attribute bytes of WRITE KEY (80 D4). Each family's library adds
// its own twists around them.
class IssuingFields {
public:
    // Type bytes of the elementary files created by 80 E0.
    static constexpr std::uint8_t kBinary = 0x28;
    static constexpr std::uint8_t kLinear = 0x2A;
    static constexpr std::uint8_t kVariable = 0x2C;
    static constexpr std::uint8_t kResetInfo = 0x2D;
    static constexpr std::uint8_t kCyclic = 0x2E;
    static constexpr std::uint8_t kPurse = 0x2F;
    static constexpr std::uint8_t kDirectory = 0x38;
    static constexpr std::uint8_t kKeys = 0x3F;

    static constexpr std::uint16_t kResetFileId = 0x2F01;
    static constexpr std::uint16_t kPurseFileId = 0xEF01;
    static constexpr std::size_t kResetInfoBytes = 13;
    static constexpr std::uint8_t kNoShortFileId = 0x00;

    // A file identifier for a new file: 4 hex digits, not one of those ISO
    // 7816-4 reserves (3F00 the MF, 3FFF the current directory, FFFF).
    static std::optional<std::uint16_t> NewFileId(const char* fileId);
    static bool IsNewFileId(std::uint16_t fileId);
    // The short file identifier: 1 to 30 as given; 0 gives the identifier's
    // low byte for the identifiers 0001-001E and none (00) otherwise.
    static std::optional<std::uint8_t> ShortFileId(int option, std::uint16_t fileId);
    // "BIN", "LIN", "CYC", "VAR" or "KEY" (exactly) as its type byte.
    static std::optional<std::uint8_t> ElementaryType(const char* fileType);
    // A record file's size: records 01-FE and record length 01-FF.
    static bool IsRecordShape(std::uint8_t records, std::uint8_t length);

    // The type byte of one of the nine key types ("EXK" 30 ... "DLK" 38).
    static std::optional<std::uint8_t> KeyType(const char* keyType);
    // A PIN is 1 to 6 bytes; every other key a single- or double-length DES key.
    static bool IsKeyLength(std::uint8_t keyType, int keyLen);
    // The security state a successful use sets: a PIN 1, an EXK 2, others 0.
    static std::uint8_t NextState(std::uint8_t keyType);

    // WRITE KEY, add: 80 D4 01 keyId, data type, usage, change, next state,
    // version, algorithm, error counter (keyParam2 in both nibbles), key.
    // nullopt when an argument is malformed (see the checks in the .cpp).
    static std::optional<ApduBuilder> WriteKey(int keyLen, const char* keyType, const char* keyId,
                                               int keyParam1, int keyParam2, const char* keyValue,
                                               std::uint8_t usage, std::uint8_t change);
};

}  // namespace cosbuild
