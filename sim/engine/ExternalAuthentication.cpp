/*
 * Handles EXTERNAL AUTHENTICATE. P2 picks a stored key through KeyStore, or the card's initial key
 * for key 00 of a blank card or of an MF without its own, and Answers checks the command data
 * against the session's last challenge in its 8-byte or 16/17-byte form. A right answer sets the
 * session's security state; a wrong one spends a try on a stored key.
 */
#include "ExternalAuthentication.h"

#include "KeyStore.h"
#include "SecureMessaging.h"
#include "crypto/Des.h"

namespace sim {

namespace {

constexpr std::uint8_t kExternalAuthenticate = 0x82;
constexpr std::size_t kShortForm = 8;
constexpr std::size_t kChallengeForm = 16;
constexpr std::size_t kChallengeFormWithByte = 17;

// Whether the command data answers `challenge` under `key`.
bool Answers(const Bytes& key, const Bytes& challenge, const Bytes& data)
{
    // Short form: the challenge, padded with zero bytes to 8 (a 4-byte challenge gets 4 zeros),
    // encrypted once under the key must equal the data.
    if (data.size() == kShortForm) {
        Bytes block = challenge;
        block.resize(8, 0x00);
        return SecureMessaging::SameSecret(crypto::Des::Encrypt(key, block), data);
    }
    const Bytes cryptogram(data.begin(), data.begin() + 8);
    const Bytes random(data.begin() + 8, data.begin() + 16);
    // Long form: bytes 8 to 15 must repeat the 8-byte challenge, and a 17th byte is ignored; the
    // key encrypts the challenge into a transient key, which encrypts it again to give the
    // expected first 8 bytes.
    if (challenge.size() != 8 || random != challenge) {
        return false;
    }
    const Bytes transient = crypto::Des::Encrypt(key, random);
    return !transient.empty() &&
           SecureMessaging::SameSecret(crypto::Des::Encrypt(transient, random), cryptogram);
}

// The initial key answers key 00 of a card without an MF, or of the MF
// while it holds no key 00 of its own.
bool InitialKeyApplies(CardSession& session, std::uint8_t id)
{
    const CardImage& image = session.Image();
    if (id != 0 || image.initialKey.empty()) {
        return false;
    }
    return !image.mf || session.CurrentDf() == image.mf.get();
}

Response ExternalAuthenticate(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.p1 != 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    const std::size_t length = apdu.data.size();
    if (apdu.le || (length != kShortForm && length != kChallengeForm &&
                    length != kChallengeFormWithByte)) {
        return Response::Status(sw::kWrongLength);
    }
    CardKey* key = KeyStore::AuthenticationKey(session, apdu.p2);
    // Not found as given and bit 8 set: the key is looked up again with bit 8 cleared.
    if (!key && (apdu.p2 & 0x80)) {
        key = KeyStore::AuthenticationKey(session, apdu.p2 & 0x7F);
    }
    const bool initial = !key && InitialKeyApplies(session, apdu.p2 & 0x7F);
    if (!key && !initial) {
        return Response::Status(sw::kKeyNotFound);
    }
    if (key && !session.Allows(key->usage)) {
        return Response::Status(sw::kSecurityNotSatisfied);
    }
    if (key && key->Blocked()) {
        return Response::Status(sw::kBlocked);
    }
    const Bytes challenge = session.Challenge();
    if (challenge.empty()) {
        return Response::Status(sw::kConditionsNotSatisfied);
    }
    // Cleared before checking, so a wrong answer uses the challenge up too and the next attempt
    // needs a new one.
    session.SetChallenge({});
    const Bytes& value = key ? key->value : session.Image().initialKey;
    if (!Answers(value, challenge, apdu.data)) {
        if (!key) {
            // The initial key has no error counter: a wrong answer spends nothing and gives 6300.
            return Response::Status(0x6300);
        }
        const std::uint16_t status = key->SpendTry();
        // The image is marked changed only for keys with a try limit.
        if (key->maxTries != 0) {
            session.MarkChanged();
        }
        return Response::Status(status);
    }
    if (key && key->RestoreTries()) {
        session.MarkChanged();
    }
    session.SetSecurityState(key ? key->nextState : ExternalAuthentication::kIssuerState);
    return Response::Ok();
}

}  // namespace

void ExternalAuthentication::AddTo(CommandTable& table)
{
    table.Add(0x00, kExternalAuthenticate, ExternalAuthenticate);
}

}  // namespace sim
