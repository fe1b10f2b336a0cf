#include "TecsunCommands.h"

#include <algorithm>

#include "ExternalAuthentication.h"
#include "KeyStore.h"

namespace sim {

namespace {

constexpr std::uint8_t kWriteKey = 0xD4;
constexpr std::size_t kHeader = 3;
constexpr std::size_t kKeyLength = 16;
constexpr std::uint8_t kTries = 15;
constexpr std::uint8_t kChangeAfterAuthentication = 0xF2;

Response WriteMasterKey(CardSession& session, const Apdu& apdu)
{
    if (apdu.p1 != 0x01 || apdu.p2 != 0x00) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (apdu.data.size() != kHeader + kKeyLength || apdu.le) {
        return Response::Status(sw::kWrongLength);
    }
    if (!std::all_of(apdu.data.begin(), apdu.data.begin() + kHeader,
                     [](std::uint8_t byte) { return byte == 0x00; })) {
        return Response::Status(sw::kWrongData);
    }
    CardKey key;
    key.type = KeyType::Exk;
    key.id = 0x00;
    key.usage = AccessCondition(AccessCondition::kFree);
    key.change = AccessCondition(kChangeAfterAuthentication);
    key.nextState = ExternalAuthentication::kIssuerState;
    key.maxTries = kTries;
    key.triesLeft = kTries;
    key.value.assign(apdu.data.begin() + kHeader, apdu.data.end());
    return Response::Status(KeyStore::Write(session, std::move(key)));
}

}  // namespace

void TecsunCommands::AddTo(CommandTable& table)
{
    table.Add(0x80, kWriteKey, WriteMasterKey);
}

}  // namespace sim
