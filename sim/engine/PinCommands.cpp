/*
 * Handles CHANGE PIN and PIN RELOAD/UNBLOCK for the user cards. Both look up the PIN through
 * SecurityCommands::FindPin with a predicate that accepts any key. Reload and unblock each use up
 * the session's 8-byte challenge before the MAC is checked. Reload derives a working key from the
 * nearest IRK and decrypts a PIN block, while unblock builds its key by encrypting UnblockConstant
 * under the challenge. Each change to the PIN's value or counter calls MarkChanged.
 */
#include "PinCommands.h"

#include <algorithm>

#include "KeyStore.h"
#include "SecureMessaging.h"
#include "SecurityCommands.h"
#include "crypto/Des.h"

namespace sim {

namespace {

constexpr std::uint8_t kChangePin = 0x5E;
constexpr std::uint8_t kPinReload = 0x24;
constexpr std::uint8_t kSeparator = 0xFF;
constexpr std::size_t kBlockBytes = 8;
// The reload data is one 8-byte encrypted PIN block followed by the MAC.
constexpr std::size_t kReloadData = kBlockBytes + SecureMessaging::kMacBytes;
constexpr std::size_t kChallengeBytes = 8;

CardKey* NearestPin(CardSession& session)
{
    return SecurityCommands::FindPin(session, [](const CardKey&) { return true; });
}

// CHANGE PIN: the data split after the held PIN's length; the old PIN is a
// presentation like VERIFY's.
Response ChangePin(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.p1 != 0x01 || apdu.p2 != 0x00) {
        return Response::Status(sw::kWrongP1P2);
    }
    const Bytes& data = apdu.data;
    // The first FF only screens the shape: it must not be the first or last byte, and at most six
    // bytes may follow it. The real split comes later, at the held PIN's length.
    const auto separator = std::find(data.begin(), data.end(), kSeparator);
    if (apdu.le || separator == data.end() || separator == data.begin() ||
        separator + 1 == data.end() ||
        std::size_t(data.end() - separator - 1) > PinCommands::kMaxPinBytes) {
        return Response::Status(sw::kWrongLength);
    }
    CardKey* pin = NearestPin(session);
    if (!pin) {
        return Response::Status(sw::kKeyNotFound);
    }
    // Blocked is checked before the comparison, so a blocked PIN spends no more tries.
    if (!session.Allows(pin->usage)) {
        return Response::Status(sw::kSecurityNotSatisfied);
    }
    if (pin->Blocked()) {
        return Response::Status(sw::kBlocked);
    }
    const std::size_t held = pin->value.size();
    // The split happens at the held length. If the PIN held is 12 34, the data 12 34 FF 56 is
    // right and 56 becomes the new PIN. At least held + 2 bytes are needed for the FF and one new
    // byte.
    const bool right = data.size() >= held + 2 && data[held] == kSeparator &&
                       SecureMessaging::SameSecret(
                           pin->value, Bytes(data.begin(), data.begin() + std::ptrdiff_t(held)));
    if (!right) {
        // SpendTry supplies the status word that is answered.
        const std::uint16_t status = pin->SpendTry();
        session.MarkChanged();
        return Response::Status(status);
    }
    const Bytes fresh(data.begin() + std::ptrdiff_t(held) + 1, data.end());
    // The new PIN is checked again, because the split at the held length can differ from the first
    // FF.
    if (fresh.empty() || fresh.size() > PinCommands::kMaxPinBytes) {
        return Response::Status(sw::kWrongLength);
    }
    pin->value = fresh;
    pin->RestoreTries();
    session.MarkChanged();
    return Response::Ok();
}

// The PIN a decrypted PIN block carries: length 1 to 6, the PIN, 80, then
// zeros; nullopt when the block is not of that form.
std::optional<Bytes> PinOfBlock(const Bytes& block)
{
    // The length byte must be 1 to 6. Then 02 P P 80 00 00 00 00 yields P P. With length 6 the 80
    // falls in the last byte and the run of zeros is empty.
    if (block.size() != kBlockBytes || block[0] < 1 || block[0] > PinCommands::kMaxPinBytes) {
        return std::nullopt;
    }
    const std::size_t length = block[0];
    if (block[1 + length] != 0x80 ||
        !std::all_of(block.begin() + std::ptrdiff_t(length) + 2, block.end(),
                     [](std::uint8_t b) { return b == 0x00; })) {
        return std::nullopt;
    }
    return Bytes(block.begin() + 1, block.begin() + 1 + std::ptrdiff_t(length));
}

Response Reload(CardSession& session, const CommandApdu& apdu, CardKey& pin)
{
    // Any IRK qualifies; the nearest one from the current directory upward is used.
    CardKey* irk = KeyStore::Nearest(session, KeyType::Irk, [](const CardKey&) { return true; });
    if (!irk) {
        return Response::Status(sw::kKeyNotFound);
    }
    const Bytes challenge = session.Challenge();
    if (challenge.size() != kChallengeBytes) {
        return Response::Status(sw::kConditionsNotSatisfied);
    }
    // The challenge is cleared before the MAC is checked, so a wrong MAC still uses it up.
    session.SetChallenge({});
    const Bytes working = SecureMessaging::WorkingKey(irk->value, challenge);
    if (working.empty() || !SecureMessaging::CommandMacRight(working, apdu)) {
        return Response::Status(sw::kMacWrong);
    }
    // Only the first 8 bytes are the encrypted block; the MAC bytes follow it.
    const Bytes block = crypto::Des::Decrypt(
        working, Bytes(apdu.data.begin(), apdu.data.begin() + kBlockBytes));
    const auto fresh = PinOfBlock(block);
    if (!fresh) {
        return Response::Status(sw::kWrongData);
    }
    pin.value = *fresh;
    pin.RestoreTries();
    session.MarkChanged();
    return Response::Ok();
}

Response Unblock(CardSession& session, const CommandApdu& apdu, CardKey& pin)
{
    const Bytes challenge = session.Challenge();
    if (challenge.size() != kChallengeBytes) {
        return Response::Status(sw::kConditionsNotSatisfied);
    }
    session.SetChallenge({});
    const Bytes key = crypto::Des::Encrypt(challenge, PinCommands::UnblockConstant());
    if (key.empty() || !SecureMessaging::CommandMacRight(key, apdu)) {
        return Response::Status(sw::kMacWrong);
    }
    // The image is marked changed only when RestoreTries reports a change.
    if (pin.RestoreTries()) {
        session.MarkChanged();
    }
    return Response::Ok();
}

// 84 24 00 P2: P2 01 reloads, P2 00 unblocks.
Response PinReload(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.p1 != 0x00 || apdu.p2 > 0x01) {
        return Response::Status(sw::kWrongP1P2);
    }
    const bool reload = apdu.p2 == 0x01;
    // Reload takes the block and the MAC (kReloadData), and unblock takes only the MAC.
    if (apdu.le || apdu.data.size() != (reload ? kReloadData : SecureMessaging::kMacBytes)) {
        return Response::Status(sw::kWrongLength);
    }
    // The PIN is found before either branch, so a missing PIN is reported before any challenge is
    // used up.
    CardKey* pin = NearestPin(session);
    if (!pin) {
        return Response::Status(sw::kKeyNotFound);
    }
    return reload ? Reload(session, apdu, *pin) : Unblock(session, apdu, *pin);
}

}  // namespace

const Bytes& PinCommands::UnblockConstant()
{
    // A function-local static, so the returned reference stays valid for the whole program.
    static const Bytes constant{0x3A, 0x7D, 0x5E, 0x19, 0xC2, 0xB8, 0x4F, 0x60};
    return constant;
}

void PinCommands::AddTo(CommandTable& table)
{
    table.Add(0x80, kChangePin, ChangePin);
    table.Add(0x84, kPinReload, PinReload);
}

}  // namespace sim
