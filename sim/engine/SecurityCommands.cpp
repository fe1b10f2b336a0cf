#include "SecurityCommands.h"

#include <openssl/rand.h>

namespace sim {

namespace {

constexpr std::uint8_t kGetChallenge = 0x84;
constexpr std::uint8_t kVerify = 0x20;

Response GetChallenge(CardSession& session, const Apdu& apdu)
{
    if (apdu.P1P2() != 0) {
        return Response::Status(sw::kWrongP1P2);
    }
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

// The PIN with this identifier in the nearest key file on the way from the
// current directory up to the MF.
CardKey* FindPin(CardSession& session, std::uint8_t id)
{
    for (CardFile* df = session.CurrentDf(); df; df = df->Parent()) {
        if (CardFile* keys = df->KeyFile()) {
            if (CardKey* pin = keys->FindKey(KeyType::Pin, id)) {
                return pin;
            }
        }
    }
    return nullptr;
}

Response Verify(CardSession& session, const Apdu& apdu)
{
    if (apdu.p1 != 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (apdu.data.empty() || apdu.data.size() > 8) {
        return Response::Status(sw::kWrongLength);
    }
    CardKey* pin = FindPin(session, apdu.p2);
    if (!pin) {
        return Response::Status(sw::kKeyNotFound);
    }
    if (!session.Allows(pin->usage)) {
        return Response::Status(sw::kSecurityNotSatisfied);
    }
    if (pin->Blocked()) {
        return Response::Status(sw::kBlocked);
    }
    if (apdu.data != pin->value) {
        const std::uint16_t status = pin->SpendTry();
        session.MarkChanged();
        return Response::Status(status);
    }
    if (pin->RestoreTries()) {
        session.MarkChanged();
    }
    session.SetSecurityState(pin->nextState);
    return Response::Ok();
}

}  // namespace

void SecurityCommands::AddTo(CommandTable& table)
{
    table.Add(0x00, kGetChallenge, GetChallenge);
    table.Add(0x00, kVerify, Verify);
}

}  // namespace sim
