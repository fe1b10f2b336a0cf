/*
 * Builds the key derivations and MACs on crypto::Des. Each derivation answers an empty result when
 * an input has the wrong size, and SameSecret never accepts an empty expected value, so a failed
 * derivation cannot match whatever is presented.
 */
#include "SecureMessaging.h"

#include <algorithm>

#include <openssl/crypto.h>

#include "crypto/Des.h"

namespace sim {

namespace {

constexpr std::size_t kBlock = 8;

}  // namespace

Bytes SecureMessaging::WorkingKey(const Bytes& key, const Bytes& challenge)
{
    if (key.size() != 2 * kBlock || challenge.size() != kBlock) {
        return {};
    }
    return crypto::Des::Encrypt(key, challenge);
}

Bytes SecureMessaging::PurchaseSessionKey(const Bytes& cardKey, const Bytes& random,
                                          const Bytes& counter, const Bytes& serial)
{
    if (random.size() != 4 || counter.size() != 2 || serial.size() != 4) {
        return {};
    }
    Bytes process = random;
    process.insert(process.end(), counter.begin(), counter.end());
    // begin() + 2 keeps bytes 2 and 3 of the serial: serial 00 00 01 2A adds 01 2A, so random 4 +
    // counter 2 + 2 makes one 8-byte block.
    process.insert(process.end(), serial.begin() + 2, serial.end());
    return crypto::Des::Encrypt(cardKey, process);
}

Bytes SecureMessaging::Mac1Data(const Bytes& amounts, std::uint8_t type, const Bytes& terminal,
                                const Bytes& dateTime)
{
    Bytes data = amounts;
    data.push_back(type);
    data.insert(data.end(), terminal.begin(), terminal.end());
    data.insert(data.end(), dateTime.begin(), dateTime.end());
    return data;
}

Bytes SecureMessaging::Mac(const Bytes& key, const Bytes& data)
{
    Bytes mac = crypto::Des::Mac(key, Bytes(kBlock, 0x00), data);
    // A result shorter than 4 bytes becomes empty, which SameSecret then refuses.
    mac.resize(mac.size() < kMacBytes ? 0 : kMacBytes);
    return mac;
}

Bytes SecureMessaging::CommandMac(const Bytes& key, const CommandApdu& apdu)
{
    if (apdu.data.size() < kMacBytes) {
        return {};
    }
    // The header with the length the command gives, then its data without the MAC.
    const Bytes header{apdu.cla, apdu.ins, apdu.p1, apdu.p2, std::uint8_t(apdu.data.size())};
    Bytes covered(header.size() + apdu.data.size() - kMacBytes);
    const auto dataStart = std::copy(header.begin(), header.end(), covered.begin());
    std::copy(apdu.data.begin(), apdu.data.end() - kMacBytes, dataStart);
    return Mac(key, covered);
}

bool SecureMessaging::CommandMacRight(const Bytes& key, const CommandApdu& apdu)
{
    return apdu.data.size() >= kMacBytes &&
           SameSecret(CommandMac(key, apdu), Bytes(apdu.data.end() - kMacBytes, apdu.data.end()));
}

bool SecureMessaging::SameSecret(const Bytes& expected, const Bytes& received)
{
    // Sizes are compared first because CRYPTO_memcmp reads the same count of bytes from both
    // buffers.
    return !expected.empty() && expected.size() == received.size() &&
           CRYPTO_memcmp(expected.data(), received.data(), expected.size()) == 0;
}

Bytes SecureMessaging::TacKey(const Bytes& dtk)
{
    if (dtk.size() != 2 * kBlock) {
        return {};
    }
    Bytes key(kBlock);
    for (std::size_t i = 0; i < kBlock; ++i) {
        // Each key byte is a left-half byte XOR the right-half byte 8 places on: 11 and 33 give
        // 22.
        key[i] = std::uint8_t(dtk[i] ^ dtk[kBlock + i]);
    }
    return key;
}

}  // namespace sim
