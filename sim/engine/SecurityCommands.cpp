/*
 * Handles GET CHALLENGE and VERIFY under class 00. VerifyPin takes the PIN lookup as a parameter,
 * so other commands can verify a PIN they find their own way, while Verify here looks the PIN up
 * by the identifier in P2 through FindPin.
 */
#include "SecurityCommands.h"

#include <openssl/rand.h>

#include "KeyStore.h"
#include "SecureMessaging.h"

namespace sim {

namespace {

constexpr std::uint8_t kGetChallenge = 0x84;
constexpr std::uint8_t kVerify = 0x20;

Response GetChallenge(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.P1P2() != 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    // Le must be present and 4 or 8, with no data; the new challenge replaces the session's
    // previous one.
    if (!apdu.data.empty() || !apdu.le || (*apdu.le != 4 && *apdu.le != 8)) {
        return Response::Status(sw::kWrongLength);
    }
    Bytes challenge(*apdu.le);
    if (RAND_bytes(challenge.data(), int(challenge.size())) != 1) {
        return Response::Status(sw::kMemoryFailure);
    }
    session.SetChallenge(challenge);
    return Response::Ok(std::move(challenge));
}

Response Verify(CardSession& session, const CommandApdu& apdu)
{
    return SecurityCommands::VerifyPin(session, apdu, [&session](std::uint8_t id) {
        return SecurityCommands::FindPin(session, [id](const CardKey& pin) { return pin.id == id; });
    });
}

}  // namespace

CardKey* SecurityCommands::FindPin(CardSession& session,
                                   const std::function<bool(const CardKey&)>& wanted)
{
    return KeyStore::Nearest(session, KeyType::Pin, wanted);
}

Response SecurityCommands::VerifyPin(CardSession& session, const CommandApdu& apdu,
                                     const std::function<CardKey*(std::uint8_t)>& find)
{
    if (apdu.p1 != 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (apdu.data.empty() || apdu.data.size() > 8) {
        return Response::Status(sw::kWrongLength);
    }
    CardKey* pin = find(apdu.p2);
    if (!pin) {
        return Response::Status(sw::kKeyNotFound);
    }
    // The usage condition is checked before the block and the comparison, so a PIN the security
    // state may not use, or one already blocked, is refused without spending a try.
    if (!session.Allows(pin->usage)) {
        return Response::Status(sw::kSecurityNotSatisfied);
    }
    if (pin->Blocked()) {
        return Response::Status(sw::kBlocked);
    }
    if (!SecureMessaging::SameSecret(pin->value, apdu.data)) {
        // The tries counter lives in the key, so a wrong PIN marks the card changed; the status
        // answered is whatever SpendTry reports.
        const std::uint16_t status = pin->SpendTry();
        session.MarkChanged();
        return Response::Status(status);
    }
    // Marks the card changed only when RestoreTries reports that the counter moved, so a first-try
    // success changes nothing.
    if (pin->RestoreTries()) {
        session.MarkChanged();
    }
    session.SetSecurityState(pin->nextState);
    return Response::Ok();
}

void SecurityCommands::AddTo(CommandTable& table)
{
    table.Add(0x00, kGetChallenge, GetChallenge);
    table.Add(0x00, kVerify, Verify);
}

}  // namespace sim
