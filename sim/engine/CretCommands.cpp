#include "CretCommands.h"

#include <openssl/rand.h>

#include "ExternalAuthentication.h"
#include "crypto/Des.h"

namespace sim {

namespace {

constexpr std::uint8_t kGetChallenge = 0xCC;
constexpr std::uint8_t kTransportKey = 0xC6;
constexpr std::uint8_t kReplace = 0x00;
constexpr std::uint8_t kCheck = 0x01;
constexpr std::size_t kChallengeLength = 4;
constexpr std::size_t kCryptogramLength = 24;
constexpr std::size_t kMacLength = 4;
constexpr std::uint8_t kKeyTag = 0x10;
constexpr std::size_t kKeyLength = 16;

Response GetChallenge(CardSession& session, const Apdu& apdu)
{
    if (apdu.P1P2() != 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (!apdu.data.empty() || apdu.le != kChallengeLength) {
        return Response::Status(sw::kWrongLength);
    }
    Bytes challenge(kChallengeLength);
    if (RAND_bytes(challenge.data(), int(challenge.size())) != 1) {
        return Response::Status(sw::kMemoryFailure);
    }
    session.SetChallenge(challenge);
    return Response::Ok(std::move(challenge));
}

// The key carried in a decrypted block 10 || K || 80 00 ...; empty when the
// block has another form.
Bytes CarriedKey(const Bytes& plain)
{
    if (plain.size() != kCryptogramLength || plain[0] != kKeyTag || plain[1 + kKeyLength] != 0x80) {
        return {};
    }
    for (std::size_t i = 2 + kKeyLength; i < plain.size(); ++i) {
        if (plain[i] != 0x00) {
            return {};
        }
    }
    return Bytes(plain.begin() + 1, plain.begin() + 1 + kKeyLength);
}

Bytes CheckValue(const Bytes& key)
{
    const Bytes block = crypto::Des::Encrypt(key, Bytes(8, 0x00));
    return Bytes(block.begin(), block.begin() + 4);
}

Response TransportKey(CardSession& session, const Apdu& apdu)
{
    if ((apdu.p1 != kReplace && apdu.p1 != kCheck) || apdu.p2 != 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (apdu.data.size() != kCryptogramLength + kMacLength || apdu.le != kMacLength) {
        return Response::Status(sw::kWrongLength);
    }
    CardImage& image = session.Image();
    const Bytes& protecting = apdu.p1 == kReplace ? CretCommands::InitialKey() : image.initialKey;
    const Bytes challenge = session.Challenge();
    if (challenge.size() != kChallengeLength || protecting.empty()) {
        return Response::Status(sw::kConditionsNotSatisfied);
    }
    session.SetChallenge({});
    Bytes block = challenge;
    block.resize(8, 0x00);
    const Bytes sessionKey = crypto::Des::Encrypt(protecting, block);
    const Bytes cryptogram(apdu.data.begin(), apdu.data.begin() + kCryptogramLength);
    const Bytes mac(apdu.data.begin() + kCryptogramLength, apdu.data.end());
    Bytes macInput{apdu.cla, apdu.ins, apdu.p1, apdu.p2, std::uint8_t(apdu.data.size())};
    macInput.insert(macInput.end(), cryptogram.begin(), cryptogram.end());
    const Bytes expected = crypto::Des::Mac(sessionKey, Bytes(8, 0x00), macInput);
    if (expected.size() < kMacLength || !std::equal(mac.begin(), mac.end(), expected.begin())) {
        return Response::Status(sw::kMacWrong);
    }
    const Bytes key = CarriedKey(crypto::Des::Decrypt(sessionKey, cryptogram));
    if (key.empty()) {
        return Response::Status(sw::kWrongData);
    }
    if (apdu.p1 == kReplace) {
        image.initialKey = key;
        session.MarkChanged();
    } else if (key != image.initialKey) {
        return Response::Status(sw::kMacWrong);
    } else {
        session.SetSecurityState(ExternalAuthentication::kIssuerState);
    }
    return Response::Ok(CheckValue(key));
}

}  // namespace

const Bytes& CretCommands::InitialKey()
{
    static const Bytes key{0x5C, 0x2E, 0x8A, 0x1F, 0x70, 0xB4, 0xD3, 0x69,
                           0x52, 0xA0, 0xE7, 0xC1, 0xB8, 0xF3, 0x64, 0x0D};
    return key;
}

void CretCommands::AddTo(CommandTable& table)
{
    table.Add(0x80, kGetChallenge, GetChallenge);
    table.Add(0x84, kTransportKey, TransportKey);
}

}  // namespace sim
