/*
 * Parses WRITE KEY data into a CardKey and returns, as the answer, the status that KeyStore::Write
 * gives. Checks run in a fixed order: P1, the data length and Le, the type byte, then the key
 * length and the attribute ranges. The family command sets call Run and choose how the usage and
 * change condition bytes are read.
 */
#include "WriteKeyCommand.h"

#include <array>

#include "KeyStore.h"

namespace sim {

namespace {

constexpr std::uint8_t kAddKey = 0x01;
constexpr std::size_t kAttributes = 7;
constexpr std::uint8_t kFirstType = 0x30;
// Indexed by the type byte minus 30, e.g. 33 picks Stk.
constexpr std::array<KeyType, 9> kTypes{KeyType::Exk, KeyType::Pin, KeyType::Puk,
                                        KeyType::Stk, KeyType::Irk, KeyType::Dsk,
                                        KeyType::Dtk, KeyType::Dpk, KeyType::Dlk};
constexpr std::size_t kMaxPin = 6;

// LowHigh bytes go through FromLowHigh; HighLow bytes are used as they stand.
AccessCondition Condition(std::uint8_t byte, WriteKeyCommand::Conditions order)
{
    return order == WriteKeyCommand::Conditions::LowHigh ? AccessCondition::FromLowHigh(byte)
                                                         : AccessCondition(byte);
}

}  // namespace

Response WriteKeyCommand::Run(CardSession& session, const CommandApdu& apdu, Conditions order)
{
    if (apdu.p1 != kAddKey) {
        return Response::Status(sw::kWrongP1P2);
    }
    const Bytes& data = apdu.data;
    // Strictly more than the 7 attribute bytes, so at least one key byte follows.
    if (data.size() <= kAttributes || apdu.le) {
        return Response::Status(sw::kWrongLength);
    }
    if (data[0] < kFirstType || data[0] >= kFirstType + kTypes.size()) {
        return Response::Status(sw::kWrongData);
    }
    CardKey key;
    key.type = kTypes[data[0] - kFirstType];
    key.id = apdu.p2;
    key.usage = Condition(data[1], order);
    key.change = Condition(data[2], order);
    key.nextState = data[3];
    key.version = data[4];
    key.algorithm = data[5];
    // The counter byte is split into nibbles, e.g. 53 gives a limit of 5 with 3 tries left; the
    // low nibble may not exceed the high one.
    key.maxTries = data[6] >> 4;
    key.triesLeft = data[6] & 0x0F;
    key.value.assign(data.begin() + kAttributes, data.end());
    const std::size_t length = key.value.size();
    const bool lengthFits =
        key.type == KeyType::Pin ? length <= kMaxPin : (length == 8 || length == 16);
    if (!lengthFits) {
        return Response::Status(sw::kWrongLength);
    }
    if (key.nextState > 0x0F || key.triesLeft > key.maxTries) {
        return Response::Status(sw::kWrongData);
    }
    return Response::Status(KeyStore::Write(session, std::move(key)));
}

}  // namespace sim
