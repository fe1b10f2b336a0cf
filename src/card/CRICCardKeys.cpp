// Key writing on CRET cards: the PIN file, the keys that need no command,
// and the protected installation of every other key.
#include <cstring>
#include <string.h>

#include "CRICCard.h"
#include "card/DriverText.h"

namespace {

constexpr int kNotBuilt = DriverText::kNotBuilt;

constexpr unsigned char kPinFileId[] = {0x2F, 0x02};
// The security state a verified PIN sets on this family.
constexpr unsigned char kPinNextState = 0x06;
constexpr std::size_t kPinBlockBytes = 8;

constexpr std::size_t kKeyAttributes = 7;
constexpr std::size_t kMacHeader = 5;
constexpr std::size_t kLongestKey = 16;
constexpr std::size_t kLongestBlock = 24;  // 7 + 16 bytes padded to whole blocks

// Identifiers with a fixed role on this family; any other type uses keyId.
struct FixedKey {
    const char* keyType;
    unsigned char id;
};
constexpr FixedKey kFixedKeys[] = {
    {"EXK", 0x1F}, {"DLK", 0x1B}, {"DPK", 0x1C}, {"DTK", 0x1D}, {"DSK", 0x1E},
};

// Key material on the stack is wiped before the builder returns.
class Wiped {
public:
    Wiped(void* data, std::size_t size) : data_(data), size_(size) {}
    ~Wiped() { explicit_bzero(data_, size_); }
    Wiped(const Wiped&) = delete;
    Wiped& operator=(const Wiped&) = delete;

private:
    void* data_;
    std::size_t size_;
};

}  // namespace

int CRICCard::WriteKeyCmd(int keyLen, const char* keyType, const char* keyId, int keyParam1,
                          int keyParam2, const char* keyValue, int keyMode, const char* masterKey,
                          char* cmdOut)
{
    if (keyType == nullptr)
        return kNotBuilt;
    if (DriverText::Is(keyType, "PIN") && keyMode != 0)
        return CreatePin(keyLen, keyParam2, keyValue, cmdOut);
    // Card-level keys other than the master key are not kept on this family.
    if (!DriverText::Is(keyType, "EXK") && keyMode == 0)
        return DriverText::NothingToSend(cmdOut);
    return InstallKey(keyLen, keyType, keyId, keyParam1, keyParam2, keyValue, masterKey, cmdOut);
}

int CRICCard::CreatePin(int keyLen, int keyParam2, const char* keyValue, char* cmdOut) const
{
    if (cret_create_pin == nullptr || keyLen < 1 || keyLen > static_cast<int>(kPinBlockBytes) ||
        keyParam2 < 0 || keyParam2 > 0xFF)
        return kNotBuilt;
    unsigned char block[kPinBlockBytes];
    Wiped wipeBlock(block, sizeof block);
    std::memset(block, 0xFF, sizeof block);
    if (!ReadHex(keyValue, 0, 2 * static_cast<std::size_t>(keyLen), block))
        return kNotBuilt;
    unsigned char batch[CRET_BATCH_SIZE] = {};
    Wiped wipeBatch(batch, sizeof batch);
    const int result = cret_create_pin(kPinFileId, static_cast<unsigned char>(keyLen), block,
                                       static_cast<unsigned char>(keyParam2), kPinNextState, batch);
    return Emit(result, batch, sizeof batch, cmdOut);
}

// The key goes to the card encrypted with its attributes and MACed under
// the transport key T = 3DES_K(R), K the protecting key (masterKey digits
// 0-31) and R the card's last challenge (digits 32-47).
int CRICCard::InstallKey(int keyLen, const char* keyType, const char* keyId, int keyParam1,
                         int keyParam2, const char* keyValue, const char* masterKey,
                         char* cmdOut) const
{
    if (cret_get_key_attributes == nullptr || cret_install_key == nullptr || !HavePrimitives() ||
        (keyLen != 8 && keyLen != 16) || keyParam1 < 0 || keyParam1 > 0xFF || keyParam2 < 0 ||
        keyParam2 > 0xFF)
        return kNotBuilt;
    unsigned char id = 0;
    if (!KeyIdentifier(keyType, keyId, id))
        return kNotBuilt;

    unsigned char protectingKey[16];
    unsigned char challenge[8];
    unsigned char plain[kKeyAttributes + kLongestKey];
    unsigned char encrypted[kLongestBlock];
    unsigned char mac[8];
    unsigned char blockA[6] = {};
    unsigned char batch[CRET_BATCH_SIZE] = {};
    Wiped w1(protectingKey, sizeof protectingKey), w2(plain, sizeof plain),
        w3(encrypted, sizeof encrypted), w4(batch, sizeof batch);

    const auto length = static_cast<std::size_t>(keyLen);
    if (!ReadHex(masterKey, 0, 32, protectingKey) || !ReadHex(masterKey, 32, 16, challenge) ||
        !ReadHex(keyValue, 0, 2 * length, plain + kKeyAttributes))
        return kNotBuilt;
    // Block A: the identifier and the install command's header; block B (the
    // start of the plain block): the key's attributes.
    if (cret_get_key_attributes(id, static_cast<unsigned char>(keyLen), 0,
                                static_cast<unsigned char>(keyParam1),
                                static_cast<unsigned char>(keyParam2), blockA, plain) != 0 ||
        !SealKey(protectingKey, challenge, blockA + 1, plain, kKeyAttributes + length, encrypted,
                 mac))
        return kNotBuilt;

    const int result = cret_install_key(static_cast<unsigned char>(keyLen), encrypted, mac, batch);
    return Emit(result, batch, sizeof batch, cmdOut);
}

// The key's identifier on the card: fixed by its type, otherwise the first
// byte of keyId; false when keyId does not hold it.
bool CRICCard::KeyIdentifier(const char* keyType, const char* keyId, unsigned char& id) const
{
    bool fixed = false;
    for (const FixedKey& key : kFixedKeys) {
        if (DriverText::Is(keyType, key.keyType)) {
            id = key.id;
            fixed = true;
        }
    }
    if (!fixed && (keyId == nullptr || std::strlen(keyId) < 2 || !ReadHex(keyId, 0, 2, &id)))
        return false;
    id &= 0x7F;
    return true;
}

// Encrypts the plain block (attributes and key) under the transport key
// derived from the protecting key and the challenge, into `encrypted`
// (kLongestBlock bytes), and MACs the install command's header with the
// encrypted block into `mac`; false when a primitive fails.
bool CRICCard::SealKey(const unsigned char* protectingKey, const unsigned char* challenge,
                       const unsigned char* header, const unsigned char* plain,
                       std::size_t plainSize, unsigned char* encrypted, unsigned char* mac) const
{
    unsigned char transportKey[8];
    unsigned char macInput[kMacHeader + kLongestBlock];
    Wiped w1(transportKey, sizeof transportKey), w2(macInput, sizeof macInput);

    if (TripleDES(WDCRWV_ENCRYPT, protectingKey, 8, challenge, transportKey) != 8)
        return false;
    const int n = SingleDES(WDCRWV_ENCRYPT, transportKey, static_cast<int>(plainSize), plain,
                            encrypted);
    if (n <= 0 || static_cast<std::size_t>(n) > kLongestBlock)
        return false;

    // The MAC covers the install command's header and the encrypted block.
    std::memcpy(macInput, header, kMacHeader);
    std::memcpy(macInput + kMacHeader, encrypted, static_cast<std::size_t>(n));
    const unsigned char zeroIv[8] = {};
    return SingleMAC(transportKey, zeroIv, static_cast<int>(kMacHeader) + n, macInput, mac) == 0;
}
