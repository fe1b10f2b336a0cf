// CRET key commands: the attribute blocks of a protected key installation,
// the installation itself (84 D4, its data encrypted and MACed by the
// caller under the transport key and the card's challenge), and the
// transport-key commands (80 CC challenge, 84 C6 replace or check).
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <vector>

#include "ByteBatch.h"
#include "cret_cos.h"
#include "readerkit/Export.h"

using cosbuild::ApduBuilder;

namespace {

constexpr int kRefused = ByteBatch::kRefused;

constexpr std::uint8_t kLastKeyId = 0x7F;
constexpr std::size_t kAttributeBytes = 7;
constexpr std::size_t kMacBytes = 4;
constexpr std::size_t kTransportCryptogramBytes = 24;

// Identifiers with a fixed role, and the type byte each gets.
struct KeyRole {
    std::uint8_t id;
    std::uint8_t type;
    std::uint8_t nextState;
};
constexpr KeyRole kRoles[] = {
    {0x1F, 0x30, 0x02},  // the directory's master key (external authentication)
    {0x1E, 0x35, 0x00},  // DSK
    {0x1D, 0x36, 0x00},  // DTK: TAC
    {0x1C, 0x37, 0x00},  // DPK: purchase
    {0x1B, 0x38, 0x00},  // DLK: load
};
// Any other identifier: an application key, used for external authentication.
constexpr KeyRole kApplicationKey = {0x00, 0x39, 0x02};

// Usable at any state; replaced only by another protected installation,
// whose MAC is the proof, so no state is asked for either.
constexpr std::uint8_t kUsage = 0xF0;
constexpr std::uint8_t kChange = 0xF0;

KeyRole RoleOf(std::uint8_t id)
{
    for (const KeyRole& role : kRoles) {
        if (role.id == id)
            return role;
    }
    return kApplicationKey;
}

// The encrypted block: 7 attribute bytes and the key, padded to whole blocks.
std::size_t EncryptedLength(unsigned char keyLen)
{
    return (kAttributeBytes + keyLen + 7) / 8 * 8;
}

bool IsKeyLength(unsigned char keyLen)
{
    return keyLen == 8 || keyLen == 16;
}

std::vector<std::uint8_t> Bytes(const unsigned char* from, std::size_t count)
{
    return std::vector<std::uint8_t>(from, from + count);
}

int TransportKeyCommand(std::uint8_t p1, const unsigned char* encrypted, const unsigned char* mac,
                        unsigned char* batch)
{
    if (encrypted == nullptr || mac == nullptr)
        return kRefused;
    return ByteBatch::Write(ApduBuilder(0x84, 0xC6, p1, 0x00)
                                .Data(Bytes(encrypted, kTransportCryptogramBytes))
                                .Data(Bytes(mac, kMacBytes))
                                .Le(0x04),
                            batch);
}

}  // namespace

SICARD_MAKER_EXPORT int cret_get_key_attributes(unsigned char keyId, unsigned char keyLen,
                                                unsigned char reserved, unsigned char version,
                                                unsigned char counter, unsigned char* blockA,
                                                unsigned char* blockB)
{
    if (keyId > kLastKeyId || !IsKeyLength(keyLen) || reserved != 0 || counter > 0x0F ||
        blockA == nullptr || blockB == nullptr)
        return kRefused;
    const KeyRole role = RoleOf(keyId);
    const auto lc = static_cast<unsigned char>(EncryptedLength(keyLen) + kMacBytes);
    const unsigned char a[] = {keyId, 0x84, 0xD4, 0x01, 0x00, lc};
    const unsigned char b[] = {keyId,          role.type, kUsage, kChange, role.nextState,
                               version, static_cast<unsigned char>(counter << 4 | counter)};
    std::copy(std::begin(a), std::end(a), blockA);
    std::copy(std::begin(b), std::end(b), blockB);
    return ByteBatch::kBuilt;
}

SICARD_MAKER_EXPORT int cret_install_key(unsigned char keyLen, const unsigned char* encrypted,
                                         const unsigned char* mac, unsigned char* batch)
{
    if (!IsKeyLength(keyLen) || encrypted == nullptr || mac == nullptr)
        return kRefused;
    return ByteBatch::Write(ApduBuilder(0x84, 0xD4, 0x01, 0x00)
                                .Data(Bytes(encrypted, EncryptedLength(keyLen)))
                                .Data(Bytes(mac, kMacBytes)),
                            batch);
}

SICARD_MAKER_EXPORT int cret_get_challenge0(unsigned char* batch)
{
    return ByteBatch::Write(ApduBuilder(0x80, 0xCC, 0x00, 0x00).Le(0x04), batch);
}

SICARD_MAKER_EXPORT int cret_update_transkey(const unsigned char* encrypted,
                                             const unsigned char* mac, unsigned char* batch)
{
    return TransportKeyCommand(0x00, encrypted, mac, batch);
}

SICARD_MAKER_EXPORT int cret_check_transkey(const unsigned char* encrypted,
                                            const unsigned char* mac, unsigned char* batch)
{
    return TransportKeyCommand(0x01, encrypted, mac, batch);
}

static_assert(std::is_same_v<decltype(&cret_get_key_attributes), CRET_cret_get_key_attributesFn>);
static_assert(std::is_same_v<decltype(&cret_install_key), CRET_cret_install_keyFn>);
static_assert(std::is_same_v<decltype(&cret_get_challenge0), CRET_cret_get_challenge0Fn>);
static_assert(std::is_same_v<decltype(&cret_update_transkey), CRET_cret_update_transkeyFn>);
static_assert(std::is_same_v<decltype(&cret_check_transkey), CRET_cret_check_transkeyFn>);
