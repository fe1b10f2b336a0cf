/*
 * Implements the CRET card commands on a CardSession: challenge, transport key, erase, create, key
 * installation and PIN verification. The secured commands use the session's stored challenge and
 * the image's initial key. Each clears the challenge before checking its MAC, so a failed attempt
 * needs a fresh one. A transport-key command sets the issuer flag that Erase and CreateFile check.
 * CreateFile routes by the data's length and first byte to builders that check each layout and
 * pass the new file to FileCreation or ElementaryFiles.
 */
#include "CretCommands.h"

#include <algorithm>
#include <openssl/rand.h>

#include "CardErase.h"
#include "ElementaryFiles.h"
#include "FileCreation.h"
#include "KeyStore.h"
#include "SecureMessaging.h"
#include "SecurityCommands.h"
#include "crypto/Des.h"

namespace sim {

namespace {

using Version = CretCommands::Version;
using Room = FileCreation::Room;

constexpr std::uint8_t kGetChallenge = 0xCC;
constexpr std::uint8_t kTransportKey = 0xC6;
constexpr std::uint8_t kErase = 0x0E;
constexpr std::uint8_t kCreateFile = 0xE0;
constexpr std::uint8_t kInstallKey = 0xD4;
constexpr std::uint8_t kVerify = 0x20;

constexpr std::uint8_t kReplace = 0x00;
constexpr std::uint8_t kCheck = 0x01;
// The transport-key exchange uses a 4-byte challenge, a 24-byte cryptogram carrying the tag, the
// 16-byte key and padding, and a 4-byte MAC, so Lc is 28.
constexpr std::size_t kChallengeLength = 4;
constexpr std::size_t kKeyBlockLength = 24;
constexpr std::size_t kMacLength = 4;
constexpr std::uint8_t kKeyTag = 0x10;
constexpr std::size_t kKeyLength = 16;
constexpr std::uint16_t kNoChallenge = 0x6984;

constexpr std::uint8_t kMasterKeyId = 0x1F;
constexpr std::size_t kKeysOfA12Directory = 32;
constexpr std::uint8_t kMaxSfi = 0x1E;
constexpr std::uint8_t kMaxKeyId = 0x7F;

const Bytes kZeroIv(8, 0x00);

// Passed to FileCreation::Create to choose how the parent's room is counted: FileCount for COS
// 1.1, FromCard for COS 1.2.
Room RoomOf(Version version)
{
    return version == Version::Cos11 ? FileCreation::Room::FileCount : FileCreation::Room::FromCard;
}

bool IssuerState(const CardSession& session)
{
    return session.Issuer();
}

// No directory other than the MF, and no key file, PIN, purse or elementary file, may take these
// identifiers.
bool Reserved(std::uint16_t id)
{
    return id == 0x3F00 || id == 0x3FFF || id == 0xFFFF;
}

// 80 or 00 followed by zero bytes up to the end from `at`.
bool PaddedFrom(const Bytes& block, std::size_t at)
{
    // The byte at `at` must be 80 and every later byte 00, and an `at` at or past the end fails.
    // Example: for a 24-byte block with at = 17, bytes 17 to 23 must read 80 00 00 00 00 00 00.
    if (at >= block.size() || block[at] != 0x80) {
        return false;
    }
    return std::all_of(block.begin() + std::ptrdiff_t(at) + 1, block.end(),
                       [](std::uint8_t byte) { return byte == 0x00; });
}

// The MAC is computed over the whole input and cut to the presented MAC's length (4 bytes here)
// before the comparison.
bool MacMatches(const Bytes& key, const Bytes& input, const Bytes& mac)
{
    Bytes expected = crypto::Des::Mac(key, kZeroIv, input);
    expected.resize(std::min(expected.size(), mac.size()));
    return SecureMessaging::SameSecret(expected, mac);
}

Response GetChallenge(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.P1P2() != 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (!apdu.data.empty() || apdu.le != kChallengeLength) {
        return Response::Status(sw::kWrongLength);
    }
    Bytes challenge(kChallengeLength);
    // If the random generator fails, nothing is stored and any earlier challenge stays in place.
    if (RAND_bytes(challenge.data(), int(challenge.size())) != 1) {
        return Response::Status(sw::kMemoryFailure);
    }
    session.SetChallenge(challenge);
    return Response::Ok(std::move(challenge));
}

Response TransportKey(CardSession& session, const CommandApdu& apdu)
{
    if ((apdu.p1 != kReplace && apdu.p1 != kCheck) || apdu.p2 != 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (apdu.data.size() != kKeyBlockLength + kMacLength || apdu.le != kMacLength) {
        return Response::Status(sw::kWrongLength);
    }
    CardImage& image = session.Image();
    const Bytes challenge = session.Challenge();
    if (challenge.size() != kChallengeLength) {
        return Response::Status(kNoChallenge);
    }
    // The challenge is consumed here, before any check, so a wrong MAC cannot be retried against
    // the same challenge.
    session.SetChallenge({});
    // The 4-byte challenge is padded with zeros to one 8-byte block and encrypted under TK to give
    // S. For example, C = 12 34 56 78 becomes 12 34 56 78 00 00 00 00.
    Bytes block = challenge;
    block.resize(8, 0x00);
    const Bytes sessionKey = crypto::Des::Encrypt(image.initialKey, block);
    const Bytes cryptogram(apdu.data.begin(), apdu.data.begin() + kKeyBlockLength);
    const Bytes mac(apdu.data.begin() + kKeyBlockLength, apdu.data.end());
    // The MAC covers the header, Lc 1C (which counts the MAC too) and the cryptogram, but not the
    // MAC itself.
    Bytes macInput{apdu.cla, apdu.ins, apdu.p1, apdu.p2, std::uint8_t(apdu.data.size())};
    macInput.insert(macInput.end(), cryptogram.begin(), cryptogram.end());
    if (sessionKey.empty() || !MacMatches(sessionKey, macInput, mac)) {
        return Response::Status(sw::kMacWrong);
    }
    const Bytes plain = crypto::Des::Decrypt(sessionKey, cryptogram);
    // The plain text must be tag 10, the key at bytes 1 to 16, then 80 at byte 17 and zeros
    // through byte 23; anything else also answers kMacWrong.
    if (plain.size() != kKeyBlockLength || plain[0] != kKeyTag || !PaddedFrom(plain, 1 + kKeyLength)) {
        return Response::Status(sw::kMacWrong);
    }
    const Bytes key(plain.begin() + 1, plain.begin() + 1 + kKeyLength);
    // P1 00 replaces TK and marks the image for writing back. P1 01 changes nothing and passes
    // only when K equals TK.
    if (apdu.p1 == kReplace) {
        image.initialKey = key;
        session.MarkChanged();
    } else if (!SecureMessaging::SameSecret(image.initialKey, key)) {
        return Response::Status(sw::kSecurityNotSatisfied);
    }
    session.SetIssuer(true);
    Bytes answer = crypto::Des::Mac(sessionKey, kZeroIv, mac);
    answer.resize(kMacLength);
    return Response::Ok(std::move(answer));
}

Response Erase(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.P1P2() != 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (!apdu.data.empty()) {
        return Response::Status(sw::kWrongLength);
    }
    if (!IssuerState(session)) {
        return Response::Status(sw::kSecurityNotSatisfied);
    }
    CardErase::WholeCard(session);
    session.Image().initialKey = CretCommands::InitialKey();
    return Response::Ok();
}

// The 16-byte name field: a name of 1 to 16 bytes padded with FF, or none
// (16 x FF) for the MF. Empty optional when malformed.
std::optional<Bytes> Name(const Bytes& field, bool named)
{
    // The name ends at the first FF, so a name cannot contain FF, and any non-FF byte after it
    // makes the field malformed. Example: 41 42 FF..FF gives a 2-byte name, while 41 FF 42 FF.. is
    // refused.
    const auto end = std::find(field.begin(), field.end(), std::uint8_t(0xFF));
    if (!std::all_of(end, field.end(), [](std::uint8_t byte) { return byte == 0xFF; })) {
        return std::nullopt;
    }
    Bytes name(field.begin(), end);
    // The MF must have no name and every other directory must have one; a mismatch either way
    // fails.
    if (named == name.empty()) {
        return std::nullopt;
    }
    return name;
}

// kind size(2) b0..b5 name(16).
Response CreateDirectory(CardSession& session, std::uint16_t id, const Bytes& data,
                         Version version)
{
    // CreateFile has checked that the data is 25 bytes: kind, size, master-key identifier at byte
    // 3, attributes at bytes 4 to 8 and the name at bytes 9 to 24.
    const std::uint8_t kind = data[0];
    const std::size_t size = std::size_t(data[1] << 8 | data[2]);
    const bool mf = kind == 0x00;
    const auto name = Name(Bytes(data.begin() + 9, data.end()), !mf);
    // Any of these answers kWrongData: a kind above 02, a zero size, a master-key identifier other
    // than 1F, a bad name, an MF not at 3F00, or another directory at a reserved identifier.
    if (kind > 0x02 || size == 0 || data[3] != kMasterKeyId || !name ||
        (mf ? id != 0x3F00 : Reserved(id))) {
        return Response::Status(sw::kWrongData);
    }
    auto df = std::make_unique<CardFile>(mf ? FileKind::Mf : kind == 0x01 ? FileKind::Ddf
                                                                         : FileKind::Df,
                                         id);
    df->space = size;
    df->dfName = *name;
    df->attributes.assign(data.begin() + 4, data.begin() + 9);
    // Creating and erasing depend on the issuer state alone.
    df->createAccess = AccessCondition(AccessCondition::kFree);
    df->eraseAccess = AccessCondition(AccessCondition::kFree);
    // COS 1.2 directories come with key file 0000 holding 32 keys; under COS 1.1 the key file is
    // created by its own command.
    if (version == Version::Cos12) {
        auto keys = std::make_unique<CardFile>(FileKind::Keys, 0x0000);
        keys->keyCapacity = kKeysOfA12Directory;
        keys->readAccess = AccessCondition(AccessCondition::kNever);
        keys->updateAccess = AccessCondition(AccessCondition::kFree);
        df->Add(std::move(keys));
    }
    // The MF goes through CreateMf and needs no current directory; every other directory is
    // created under the current one.
    if (mf) {
        return FileCreation::CreateMf(session, std::move(df));
    }
    CardFile* parent = session.CurrentDf();
    if (!parent) {
        return Response::Status(sw::kFileNotFound);
    }
    return FileCreation::Create(session, *parent, std::move(df), RoomOf(version));
}

// A record file of p records of q bytes: 03 directory, 05 cyclic or 06
// linear; null when the size is not theirs.
std::unique_ptr<CardFile> RecordFile(std::uint16_t id, std::uint8_t type, std::size_t size,
                                     std::size_t p, std::size_t q)
{
    // The record count must be 1 to FE and the length at least 1. Linear files take q bytes per
    // record, directory and cyclic files q + 1, plus 4 in all. Example: p = 10, q = 16 needs size
    // 164 as linear and 174 as cyclic.
    const bool records = p >= 1 && p <= 0xFE && q >= 1;
    if (!records || size != (type == 0x06 ? q * p : (q + 1) * p) + 4) {
        return nullptr;
    }
    auto file = std::make_unique<CardFile>(type == 0x03   ? FileKind::Directory
                                           : type == 0x05 ? FileKind::Cyclic
                                                          : FileKind::LinearFixed,
                                           id);
    file->recordCount = p;
    file->recordSize = q;
    // Only linear files get their p zeroed records at creation.
    if (type == 0x06) {
        file->records.assign(p, Bytes(q, 0x00));
    }
    return file;
}

// The empty file of this type code; null when the type is unknown or the
// size and p, q do not fit it.
std::unique_ptr<CardFile> ShapedFile(std::uint16_t id, std::uint8_t type, std::size_t size,
                                     std::size_t p, std::size_t q)
{
    switch (type) {
    case 0x03:
    case 0x05:
    case 0x06:
        return RecordFile(id, type, size, p, q);
    case 0x07: {
        // A variable file needs at least p + 5 bytes: 4 of overhead, one per record and one of
        // data. With p = 10 and size 100, 86 bytes are left for records, and the longest record is
        // 86.
        if (p < 1 || p > 0xFE || size < p + 4 + 1) {
            return nullptr;
        }
        auto file = std::make_unique<CardFile>(FileKind::Variable, id);
        file->recordCount = p;
        file->recordBytes = size - p - 4;
        file->recordSize = std::min<std::size_t>(0xFF, file->recordBytes);
        return file;
    }
    case 0x08: {
        // The size field must equal p and q read as one 16-bit number, for example size 0120 with
        // p = 01 and q = 20, and must lie between 1 and 7FFF.
        if (size < 1 || size > 0x7FFF || size != (p << 8 | q)) {
            return nullptr;
        }
        auto file = std::make_unique<CardFile>(FileKind::Binary, id);
        file->data.assign(size, 0x00);
        return file;
    }
    default:
        return nullptr;
    }
}

// type size(2) read update key-id access4 sfi uk-flag p q.
std::unique_ptr<CardFile> NewElementaryFile(std::uint16_t id, const Bytes& data)
{
    const std::size_t size = std::size_t(data[1] << 8 | data[2]);
    auto file = ShapedFile(id, data[0], size, data[9], data[10]);
    // An SFI above 1E or a flag byte above 01 refuses the file; bytes 5, 6 and 8 are kept together
    // as its attributes.
    if (!file || data[7] > kMaxSfi || data[8] > 0x01) {
        return nullptr;
    }
    file->space = size;
    file->readAccess = AccessCondition(data[3]);
    file->updateAccess = AccessCondition(data[4]);
    file->sfi = data[7];
    file->attributes = {data[5], data[6], data[8]};
    return file;
}

// 3A length PIN-block(8) counter next-state: the directory's PIN, kept in
// its key file.
Response CreatePin(CardSession& session, CardFile& parent, const Bytes& data)
{
    // The PIN length is 1 to 6, and the block bytes past it must all be FF.
    const std::size_t length = data[1];
    const Bytes block(data.begin() + 2, data.begin() + 10);
    // The error counter carries the limit in its high nibble and the tries
    // left in its low one, as the key attributes do.
    const std::uint8_t counter = data[10];
    // Example: counter 33 (3 tries of 3) passes, but 35, with more tries left than the limit, is
    // refused.
    if (length < 1 || length > 6 || (counter & 0x0F) > (counter >> 4) || data[11] > 0x0F ||
        !std::all_of(block.begin() + std::ptrdiff_t(length), block.end(),
                     [](std::uint8_t byte) { return byte == 0xFF; })) {
        return Response::Status(sw::kWrongData);
    }
    // The PIN lives in the parent's key file, so that file must exist first (kFileNotFound
    // otherwise), and it holds at most one PIN (kFileExists).
    CardFile* keys = parent.KeyFile();
    if (!keys) {
        return Response::Status(sw::kFileNotFound);
    }
    if (std::any_of(keys->keys.begin(), keys->keys.end(),
                    [](const CardKey& key) { return key.type == KeyType::Pin; })) {
        return Response::Status(sw::kFileExists);
    }
    CardKey pin;
    pin.type = KeyType::Pin;
    pin.usage = AccessCondition(AccessCondition::kFree);
    pin.change = AccessCondition(AccessCondition::kFree);
    pin.nextState = data[11];
    pin.maxTries = counter >> 4;
    pin.triesLeft = counter & 0x0F;
    pin.value.assign(block.begin(), block.begin() + std::ptrdiff_t(length));
    keys->keys.push_back(std::move(pin));
    session.MarkChanged();
    return Response::Ok();
}

// type(kKeys) capacity: a key file for that many keys.
Response CreateKeyFile(CardSession& session, CardFile& parent, std::uint16_t id,
                       const Bytes& data, Room room)
{
    if (Reserved(id) || data[1] == 0) {
        return Response::Status(sw::kWrongData);
    }
    auto keys = std::make_unique<CardFile>(FileKind::Keys, id);
    keys->keyCapacity = data[1];
    keys->readAccess = AccessCondition(AccessCondition::kNever);
    keys->updateAccess = AccessCondition(AccessCondition::kFree);
    return FileCreation::Create(session, parent, std::move(keys), room);
}

// type(kResetInfo) 01 info(13): the reset information, always 2F01.
Response CreateResetInfo(CardSession& session, CardFile& parent, std::uint16_t id,
                         const Bytes& data, Room room)
{
    // Only 2F01 with 01 at byte 1 is accepted; bytes 2 onward become the file's content.
    if (id != 0x2F01 || data[1] != 0x01) {
        return Response::Status(sw::kWrongData);
    }
    auto file = ElementaryFiles::ResetInformation(id, Bytes(data.begin() + 2, data.end()));
    return ElementaryFiles::CreateResetInformation(session, parent, std::move(file), room);
}

// type(kPurse) key-ids(4) sfi.
Response CreatePurse(CardSession& session, CardFile& parent, std::uint16_t id, const Bytes& data,
                     Room room)
{
    const bool keysFit = std::all_of(data.begin() + 1, data.begin() + 5,
                                     [](std::uint8_t key) { return key <= kMaxKeyId; });
    if (Reserved(id) || !keysFit || data[5] > kMaxSfi) {
        return Response::Status(sw::kWrongData);
    }
    auto purse = ElementaryFiles::Purse(id);
    purse->sfi = data[5];
    return FileCreation::Create(session, parent, std::move(purse), room);
}

// The data's length and first byte tell what is created.
Response CreateFile(CardSession& session, const CommandApdu& apdu, Version version)
{
    const Bytes& data = apdu.data;
    if (data.empty() || apdu.le) {
        return Response::Status(sw::kWrongLength);
    }
    if (!IssuerState(session)) {
        return Response::Status(sw::kSecurityNotSatisfied);
    }
    const std::uint16_t id = std::uint16_t(apdu.P1P2());
    const std::uint8_t type = data[0];
    // Directory creation is checked before the current-directory test, so the MF can be made on a
    // card that has none.
    if (data.size() == 0x19 && type <= 0x02) {
        return CreateDirectory(session, id, data, version);
    }
    CardFile* parent = session.CurrentDf();
    if (!parent) {
        return Response::Status(sw::kFileNotFound);
    }
    const Room room = RoomOf(version);
    // Each form is told apart by its exact length and first byte; a type byte at another length
    // falls through to later forms and otherwise gets kWrongData.
    if (data.size() == 0x02 && type == ElementaryFiles::kKeys) {
        return CreateKeyFile(session, *parent, id, data, room);
    }
    if (data.size() == 0x0C && type == 0x3A) {
        return Reserved(id) ? Response::Status(sw::kWrongData) : CreatePin(session, *parent, data);
    }
    if (data.size() == 2 + ElementaryFiles::kResetInfoBytes && type == ElementaryFiles::kResetInfo) {
        return CreateResetInfo(session, *parent, id, data, room);
    }
    if (data.size() == 0x06 && type == ElementaryFiles::kPurse) {
        return CreatePurse(session, *parent, id, data, room);
    }
    if (data.size() == 0x0B) {
        auto file = Reserved(id) ? nullptr : NewElementaryFile(id, data);
        return file ? FileCreation::Create(session, *parent, std::move(file), room)
                    : Response::Status(sw::kWrongData);
    }
    return Response::Status(sw::kWrongData);
}

// The key a block B names: 1F the master key, 1B to 1E the purse keys, any
// other identifier an application key for external authentication.
KeyType TypeOf(std::uint8_t id)
{
    switch (id) {
    case 0x1B:
        return KeyType::Dlk;
    case 0x1C:
        return KeyType::Dpk;
    case 0x1D:
        return KeyType::Dtk;
    case 0x1E:
        return KeyType::Dsk;
    default:
        return KeyType::Exk;
    }
}

Response InstallKey(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.p1 != 0x01 || apdu.p2 != 0x00) {
        return Response::Status(sw::kWrongP1P2);
    }
    // Lc less the 4 MAC bytes is the cryptogram length, which must be 16 or 24 (Lc 20 or 28); an
    // Lc below 4 counts as 0 and fails.
    const std::size_t blockLength = apdu.data.size() < kMacLength ? 0 : apdu.data.size() - kMacLength;
    if (apdu.le || (blockLength != 16 && blockLength != 24)) {
        return Response::Status(sw::kWrongLength);
    }
    const Bytes challenge = session.Challenge();
    // A stored challenge of exactly 8 bytes is needed; like 84 C6, it is cleared before the MAC
    // check.
    if (challenge.size() != 8) {
        return Response::Status(kNoChallenge);
    }
    session.SetChallenge({});
    const Bytes transient = crypto::Des::Encrypt(session.Image().initialKey, challenge);
    const Bytes cryptogram(apdu.data.begin(), apdu.data.begin() + std::ptrdiff_t(blockLength));
    const Bytes mac(apdu.data.begin() + std::ptrdiff_t(blockLength), apdu.data.end());
    Bytes macInput{apdu.cla, apdu.ins, apdu.p1, apdu.p2, std::uint8_t(apdu.data.size())};
    macInput.insert(macInput.end(), cryptogram.begin(), cryptogram.end());
    if (transient.empty() || !MacMatches(transient, macInput, mac)) {
        return Response::Status(sw::kMacWrong);
    }
    // B (7 bytes): identifier, type, usage, change, next state, version,
    // counter; then the key of 8 (in 16 bytes) or 16 (in 24 bytes) bytes.
    const Bytes plain = crypto::Des::Decrypt(transient, cryptogram);
    if (plain.size() != blockLength) {
        return Response::Status(sw::kWrongData);
    }
    // The key starts at byte 7 and is followed by exactly one padding byte 80: at byte 15 for a
    // 16-byte block, or at byte 23 for a 24-byte one.
    const std::size_t keyLength = blockLength == 16 ? 8 : 16;
    const std::uint8_t id = plain[0];
    const std::uint8_t counter = plain[6];
    if (!PaddedFrom(plain, 7 + keyLength) || id > kMaxKeyId || plain[4] > 0x0F ||
        (counter & 0x0F) > (counter >> 4)) {
        return Response::Status(sw::kWrongData);
    }
    CardKey key;
    key.type = TypeOf(id);
    key.id = id;
    key.usage = AccessCondition(plain[2]);
    key.change = AccessCondition(plain[3]);
    key.nextState = plain[4];
    key.version = plain[5];
    key.algorithm = keyLength == 8 ? 0x01 : 0x00;
    key.maxTries = counter >> 4;
    key.triesLeft = counter & 0x0F;
    key.value.assign(plain.begin() + 7, plain.begin() + 7 + std::ptrdiff_t(keyLength));
    // KeyStore::Write places the key, and its status word is the answer.
    return Response::Status(KeyStore::Write(session, std::move(key)));
}

// VERIFY: the directory's PIN, whatever P2 names.
Response Verify(CardSession& session, const CommandApdu& apdu)
{
    // The selector ignores its argument and the predicate accepts any PIN, so P2 plays no part in
    // which PIN is checked.
    return SecurityCommands::VerifyPin(session, apdu, [&session](std::uint8_t) {
        return SecurityCommands::FindPin(session, [](const CardKey&) { return true; });
    });
}

}  // namespace

// One shared static copy; Erase restores the image's transport key to it.
const Bytes& CretCommands::InitialKey()
{
    static const Bytes key{0x5C, 0x2E, 0x8A, 0x1F, 0x70, 0xB4, 0xD3, 0x69,
                           0x52, 0xA0, 0xE7, 0xC1, 0xB8, 0xF3, 0x64, 0x0D};
    return key;
}

void CretCommands::AddTo(CommandTable& table, Version version)
{
    // Challenge, erase and create are plain class 80; transport key and key installation carry
    // MACs under class 84; VERIFY is ISO class 00.
    table.Add(0x80, kGetChallenge, GetChallenge);
    table.Add(0x84, kTransportKey, TransportKey);
    table.Add(0x80, kErase, Erase);
    // The version is captured by value, so each table's create handler keeps its own COS rules.
    table.Add(0x80, kCreateFile, [version](CardSession& session, const CommandApdu& apdu) {
        return CreateFile(session, apdu, version);
    });
    table.Add(0x84, kInstallKey, InstallKey);
    table.Add(0x00, kVerify, Verify);
}

}  // namespace sim
