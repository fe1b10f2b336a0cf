/*
 * Serves PSAM commands. Key setup diversifies a 16-byte master key, derives a working key from it
 * and stores that key in the session's PSAM state, where Crypt then uses it to encrypt or compute
 * a MAC. A purchase starts with PurchaseMac: it derives a session key, advances the serial file
 * and keeps the session key and the first four amount bytes. CheckMac2 must follow, and it uses
 * that state only once. kUsages maps usage nibbles to key types in both directions.
 */
#include "PsamCommands.h"

#include <array>
#include <utility>

#include <openssl/crypto.h>

#include "KeyStore.h"
#include "SecureMessaging.h"
#include "crypto/Des.h"

namespace sim {

namespace {

constexpr std::uint8_t kKeySetUp = 0xDE;
constexpr std::uint8_t kCrypt = 0xFA;
constexpr std::uint8_t kPurchaseMac = 0x70;
constexpr std::uint8_t kCheckMac2 = 0x72;
constexpr std::uint8_t kEncrypt = 0x00;
constexpr std::uint8_t kMac = 0x05;
constexpr std::size_t kBlock = 8;
constexpr std::size_t kPurchaseData = 0x24;
constexpr std::size_t kTerminalBytes = 6;
constexpr std::size_t kSerialBytes = 4;

// These are the low-nibble usage codes for the key types. The mapping is searched linearly both
// ways.
constexpr std::array<std::pair<std::uint8_t, KeyType>, 7> kUsages{{
    {0x1, KeyType::Exk},
    {0x2, KeyType::Dpk},
    {0x3, KeyType::Dtk},
    {0x5, KeyType::Puk},
    {0x6, KeyType::Stk},
    {0x8, KeyType::Irk},
    {0xA, KeyType::Dlk},
}};

// The PSAM's master key of this usage and index.
CardKey* MasterKey(CardSession& session, std::uint8_t usage, std::uint8_t index)
{
    const auto type = PsamCommands::UsageKeyType(usage);
    if (!type) {
        return nullptr;
    }
    CardKey* key = KeyStore::Nearest(session, *type,
                                     [index](const CardKey& k) { return k.id == index; });
    // Master keys shorter or longer than 16 bytes are treated as missing.
    return key && key->value.size() == 2 * kBlock ? key : nullptr;
}

// A binary file of the current directory or one above it.
CardFile* NearestBinary(CardSession& session, std::uint16_t id, std::size_t size)
{
    for (CardFile* df = session.CurrentDf(); df; df = df->Parent()) {
        CardFile* file = df->Child(id);
        // A file with this identifier that is not binary, or is too short, is skipped, and the
        // search goes on upward.
        if (file && file->Kind() == FileKind::Binary && file->data.size() >= size) {
            return file;
        }
    }
    return nullptr;
}

Bytes Slice(const Bytes& data, std::size_t at, std::size_t length)
{
    return Bytes(data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + length));
}

Response KeySetUp(CardSession& session, const CommandApdu& apdu)
{
    const std::uint8_t levelNibble = apdu.p1 >> 4;
    // The high nibble gives twice the number of diversification levels, 0 to 6. For example, P1 42
    // means two factors, 24 bytes of data, and usage 2 (the DPK).
    if (levelNibble % 2 != 0 || levelNibble > 6) {
        return Response::Status(sw::kWrongP1P2);
    }
    const std::size_t factors = levelNibble / 2;
    if (apdu.le || apdu.data.size() != kBlock * (factors + 1)) {
        return Response::Status(sw::kWrongLength);
    }
    CardKey* master = MasterKey(session, apdu.p1 & 0x0F, apdu.p2);
    if (!master) {
        return Response::Status(sw::kKeyNotFound);
    }
    Bytes key = master->value;
    for (std::size_t level = 0; level < factors; ++level) {
        // Each factor diversifies the result of the one before it, in the order given.
        key = crypto::Des::Diversify(key, Slice(apdu.data, level * kBlock, kBlock));
    }
    const Bytes working =
        SecureMessaging::WorkingKey(key, Slice(apdu.data, factors * kBlock, kBlock));
    // The diversified key is wiped once the working key has been derived.
    OPENSSL_cleanse(key.data(), key.size());
    if (working.empty()) {
        return Response::Status(sw::kMemoryFailure);
    }
    // Any earlier working key is replaced.
    session.Psam().workingKey = working;
    return Response::Ok();
}

Response Crypt(CardSession& session, const CommandApdu& apdu)
{
    if ((apdu.p1 != kEncrypt && apdu.p1 != kMac) || apdu.p2 != 0x00) {
        return Response::Status(sw::kWrongP1P2);
    }
    // For a MAC, the first block is the initial value and the rest is the data, so at least 16
    // bytes are needed.
    const std::size_t least = apdu.p1 == kMac ? 2 * kBlock : kBlock;
    if (apdu.le || apdu.data.size() < least || apdu.data.size() % kBlock != 0) {
        return Response::Status(sw::kWrongLength);
    }
    const Bytes& working = session.Psam().workingKey;
    if (working.empty()) {
        return Response::Status(sw::kConditionsNotSatisfied);
    }
    if (apdu.p1 == kEncrypt) {
        return Response::Ok(crypto::Des::Encrypt(working, apdu.data));
    }
    Bytes mac = crypto::Des::CbcMac(working, Slice(apdu.data, 0, kBlock),
                                    Slice(apdu.data, kBlock, apdu.data.size() - kBlock));
    // Only the first kMacBytes bytes of the CBC MAC are answered.
    mac.resize(SecureMessaging::kMacBytes);
    return Response::Ok(std::move(mac));
}

// Offsets in the data of 80 70.
constexpr std::size_t kRandomAt = 0;
// The fields are 4 random bytes, a 2-byte counter, 12 amount bytes, the type, 7 date-time bytes,
// the key version, the algorithm and an 8-byte factor. They end at 28 + 8 = 36 (0x24).
constexpr std::size_t kCounterAt = 4;
constexpr std::size_t kAmountsAt = 6;
constexpr std::size_t kAmountsBytes = 12;
constexpr std::size_t kTypeAt = 18;
constexpr std::size_t kDateTimeAt = 19;
constexpr std::size_t kDateTimeBytes = 7;
constexpr std::size_t kVersionAt = 26;
constexpr std::size_t kAlgorithmAt = 27;
constexpr std::size_t kFactorAt = 28;

// The serial number the next purchase takes, 4 bytes; empty when the
// counter has run out.
Bytes NextSerial(const CardFile& serialFile)
{
    std::uint32_t serial = 0;
    for (std::size_t i = 0; i < kSerialBytes; ++i) {
        serial = (serial << 8) | serialFile.data[i];
    }
    // At FFFFFFFF the serial has no next value, and the purchase is refused.
    if (serial == 0xFFFFFFFFu) {
        return {};
    }
    // For example, 00 00 00 FF becomes 00 00 01 00.
    ++serial;
    return {std::uint8_t(serial >> 24), std::uint8_t(serial >> 16), std::uint8_t(serial >> 8),
            std::uint8_t(serial)};
}

// The purchase's session key under the card's key: the DPK diversified by
// the factor.
Bytes PurchaseSessionKey(const Bytes& dpk, const Bytes& data, const Bytes& serial)
{
    Bytes cardKey = crypto::Des::Diversify(dpk, Slice(data, kFactorAt, kBlock));
    const Bytes sessionKey = SecureMessaging::PurchaseSessionKey(
        cardKey, Slice(data, kRandomAt, 4), Slice(data, kCounterAt, 2), serial);
    OPENSSL_cleanse(cardKey.data(), cardKey.size());
    return sessionKey;
}

// What MAC1 covers, the terminal number from the PSAM's terminal file.
Bytes Mac1Data(const Bytes& data, const CardFile& terminal)
{
    return SecureMessaging::Mac1Data(Slice(data, kAmountsAt, kAmountsBytes), data[kTypeAt],
                                     Slice(terminal.data, 0, kTerminalBytes),
                                     Slice(data, kDateTimeAt, kDateTimeBytes));
}

Response PurchaseMac(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.p1 != 0x01 || apdu.p2 != 0x00) {
        return Response::Status(sw::kWrongP1P2);
    }
    const Bytes& data = apdu.data;
    if (apdu.le || data.size() != kPurchaseData) {
        return Response::Status(sw::kWrongLength);
    }
    // Only algorithm 00 is accepted.
    if (data[kAlgorithmAt] != 0x00) {
        return Response::Status(sw::kWrongData);
    }
    // The key-version byte selects which DPK to use.
    CardKey* dpk = MasterKey(session, PsamCommands::KeyUsage(KeyType::Dpk), data[kVersionAt]);
    if (!dpk) {
        return Response::Status(sw::kKeyNotFound);
    }
    CardFile* terminal = NearestBinary(session, PsamCommands::kTerminalFile, kTerminalBytes);
    CardFile* serialFile = NearestBinary(session, PsamCommands::kSerialFile, kSerialBytes);
    if (!terminal || !serialFile) {
        return Response::Status(sw::kFileNotFound);
    }
    const Bytes serial = NextSerial(*serialFile);
    if (serial.empty()) {
        return Response::Status(sw::kConditionsNotSatisfied);
    }
    const Bytes sessionKey = PurchaseSessionKey(dpk->value, data, serial);
    // A session key that is not 8 bytes long is answered as a memory failure.
    if (sessionKey.size() != kBlock) {
        return Response::Status(sw::kMemoryFailure);
    }
    const Bytes mac1 = SecureMessaging::Mac(sessionKey, Mac1Data(data, *terminal));

    // The serial file is advanced only after every check has passed and MAC1 has been computed.
    std::copy(serial.begin(), serial.end(), serialFile->data.begin());
    session.MarkChanged();
    PsamState& state = session.Psam();
    state.purchaseKey = sessionKey;
    // The first four amount bytes are what MAC2 is later checked over.
    state.purchaseAmount = Slice(data, kAmountsAt, 4);
    // The answer is the 4-byte serial followed by MAC1.
    Bytes answer = serial;
    answer.insert(answer.end(), mac1.begin(), mac1.end());
    return Response::Ok(std::move(answer));
}

Response CheckMac2(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.P1P2() != 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (apdu.le || apdu.data.size() != SecureMessaging::kMacBytes) {
        return Response::Status(sw::kWrongLength);
    }
    PsamState& state = session.Psam();
    if (state.purchaseKey.empty()) {
        return Response::Status(sw::kConditionsNotSatisfied);
    }
    const Bytes expected = SecureMessaging::Mac(state.purchaseKey, state.purchaseAmount);
    // The state is cleared before the comparison, so each purchase allows exactly one MAC2
    // attempt.
    state.purchaseKey.clear();
    state.purchaseAmount.clear();
    return Response::Status(SecureMessaging::SameSecret(expected, apdu.data) ? sw::kOk
                                                                          : sw::kPurseMacWrong);
}

}  // namespace

std::optional<KeyType> PsamCommands::UsageKeyType(std::uint8_t usage)
{
    for (const auto& [nibble, type] : kUsages) {
        // Only the low nibble is compared, so 0x12 and 0x02 both map to the DPK.
        if (nibble == (usage & 0x0F)) {
            return type;
        }
    }
    return std::nullopt;
}

std::uint8_t PsamCommands::KeyUsage(KeyType type)
{
    for (const auto& [nibble, known] : kUsages) {
        if (known == type) {
            return nibble;
        }
    }
    // 0 is returned for an unmapped type. The table has no usage 0, so UsageKeyType(0) gives none.
    return 0;
}

void PsamCommands::AddTo(CommandTable& table)
{
    // Key setup is registered under class BF; the other three commands use class 80.
    table.Add(0xBF, kKeySetUp, KeySetUp);
    table.Add(0x80, kCrypt, Crypt);
    table.Add(0x80, kPurchaseMac, PurchaseMac);
    table.Add(0x80, kCheckMac2, CheckMac2);
}

}  // namespace sim
