/*
 * Scripted driving of a simulated card for the issuing tests: IssuingCard powers its card on when
 * constructed, and every command goes as hex through the shared Send. Run checks each step's
 * status word, data and length, then insists that a refusal leave the card's JSON snapshot and
 * changed flag as they were. The authentication helpers first fetch a challenge from the card and
 * build their cryptograms from it with OpenSslDes, so each call depends on the challenge it has
 * just fetched.
 */
#include "IssuingCard.h"

#include <gtest/gtest.h>

#include "CardImageJson.h"
#include "OpenSslDes.h"
#include "text/HexText.h"

namespace oracle {

sim::Bytes Hex(const std::string& text)
{
    // A bad string fails the test without stopping it and yields empty bytes.
    auto bytes = HexText::ToBytes(text);
    EXPECT_TRUE(bytes.has_value()) << "bad hex in the test: " << text;
    return bytes.value_or(sim::Bytes{});
}

}  // namespace oracle

sim::CardKey NewKey(sim::KeyType type, std::uint8_t id, const sim::Bytes& value)
{
    sim::CardKey key;
    key.type = type;
    key.id = id;
    key.value = value;
    return key;
}

IssuingCard::IssuingCard(sim::CardImage image) : card(std::move(image))
{
    card.PowerOn();
}

sim::Response IssuingCard::Send(const std::string& apduHex)
{
    return ::Send(card, apduHex);
}

sim::Response IssuingCard::Send(const sim::Bytes& apdu)
{
    return Send(HexText::FromBytes(apdu));
}

std::string IssuingCard::Snapshot() const
{
    return sim::CardImageJson::ToJson(card.Image(), false).dump();
}

void IssuingCard::Run(const std::vector<ApduStep>& steps)
{
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ApduStep& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + step.apdu);
        // Clearing the changed flag first makes the later TakeChanged report only this step's
        // effect.
        card.TakeChanged();
        const std::string before = Snapshot();
        const sim::Response response = Send(step.apdu);
        EXPECT_EQ(response.sw, step.sw) << std::hex << "got " << response.sw;
        if (step.data) {
            EXPECT_EQ(HexText::FromBytes(response.data), step.data);
        }
        if (step.length >= 0) {
            EXPECT_EQ(response.data.size(), std::size_t(step.length));
        }
        // Status 63Cx (63C2 & FFF0 = 63C0) or 6300 spends a try, which changes the card, so these
        // refusals are exempt from the unchanged-image check.
        const bool spentTry = (response.sw & 0xFFF0) == 0x63C0 || response.sw == 0x6300;
        if (response.sw != 0x9000 && !spentTry) {
            EXPECT_EQ(Snapshot(), before) << "a refusal changed the card";
            EXPECT_FALSE(card.TakeChanged()) << "a refusal marked the card changed";
        }
    }
}

sim::Bytes IssuingCard::Challenge(std::uint8_t cla, std::uint8_t ins, std::size_t length)
{
    const sim::Response response =
        Send(sim::Bytes{cla, ins, 0x00, 0x00, std::uint8_t(length)});
    EXPECT_EQ(response.sw, 0x9000);
    EXPECT_EQ(response.data.size(), length);
    return response.data;
}

sim::Response IssuingCard::Authenticate(std::uint8_t keyId, const sim::Bytes& key)
{
    // The 8-byte challenge encrypted under the key goes back as the 8 data bytes of 0082, with P2
    // the key identifier.
    const sim::Bytes cryptogram = OpenSslDes::Encrypt(key, Challenge(0x00, 0x84, 8));
    sim::Bytes apdu{0x00, 0x82, 0x00, keyId, 0x08};
    apdu.insert(apdu.end(), cryptogram.begin(), cryptogram.end());
    return Send(apdu);
}

sim::Response IssuingCard::AuthenticateWithChallenge(std::uint8_t keyId, const sim::Bytes& key,
                                                     std::optional<std::uint8_t> extra)
{
    // The transient key is the challenge encrypted under the key, and the cryptogram is the
    // challenge encrypted again under that transient key; Lc 10 carries cryptogram and challenge,
    // and Lc 11 adds the extra byte.
    const sim::Bytes random = Challenge(0x00, 0x84, 8);
    const sim::Bytes transient = OpenSslDes::Encrypt(key, random);
    const sim::Bytes cryptogram = OpenSslDes::Encrypt(transient, random);
    sim::Bytes apdu{0x00, 0x82, 0x00, keyId, std::uint8_t(extra ? 0x11 : 0x10)};
    apdu.insert(apdu.end(), cryptogram.begin(), cryptogram.end());
    apdu.insert(apdu.end(), random.begin(), random.end());
    if (extra) {
        apdu.push_back(*extra);
    }
    return Send(apdu);
}

sim::Response IssuingCard::CretTransportKey(std::uint8_t p1, const sim::Bytes& protecting,
                                            const sim::Bytes& key, bool spoilMac)
{
    // The 4-byte challenge, zero-filled to 8 bytes and encrypted under the protecting key, gives
    // the session key.
    sim::Bytes block = Challenge(0x80, 0xCC, 4);
    block.resize(8, 0x00);
    const sim::Bytes sessionKey = OpenSslDes::Encrypt(protecting, block);
    // The key follows a leading 10 byte; with a 16-byte key, Lc 1C = 28 leaves 24 cryptogram bytes
    // beside the 4-byte MAC.
    sim::Bytes plain{0x10};
    plain.insert(plain.end(), key.begin(), key.end());
    const sim::Bytes cryptogram =
        OpenSslDes::Encrypt(sessionKey, OpenSslDes::PadUnlessWhole(plain));
    sim::Bytes apdu{0x84, 0xC6, p1, 0x00, 0x1C};
    apdu.insert(apdu.end(), cryptogram.begin(), cryptogram.end());
    // The MAC covers the header and the cryptogram and is cut to 4 bytes; spoilMac flips one bit
    // of it.
    sim::Bytes mac = OpenSslDes::CbcMac(sessionKey, apdu);
    mac.resize(4);
    if (spoilMac) {
        mac[0] ^= 0x01;
    }
    apdu.insert(apdu.end(), mac.begin(), mac.end());
    apdu.push_back(0x04);
    // The MAC of the sent MAC under the session key, cut to 4 bytes, is kept in cretAnswer.
    cretAnswer = OpenSslDes::CbcMac(sessionKey, mac);
    cretAnswer.resize(4);
    return Send(apdu);
}

sim::Response IssuingCard::CretInstallKey(const sim::Bytes& protecting,
                                          const sim::Bytes& attributes, const sim::Bytes& key,
                                          bool spoilMac)
{
    const sim::Bytes transient = OpenSslDes::Encrypt(protecting, Challenge(0x00, 0x84, 8));
    sim::Bytes plain = attributes;
    plain.insert(plain.end(), key.begin(), key.end());
    const sim::Bytes cryptogram =
        OpenSslDes::Encrypt(transient, OpenSslDes::PadUnlessWhole(plain));
    // Lc is taken from the cryptogram's size plus the 4 MAC bytes, so attributes of any length
    // fit.
    sim::Bytes apdu{0x84, 0xD4, 0x01, 0x00, std::uint8_t(cryptogram.size() + 4)};
    apdu.insert(apdu.end(), cryptogram.begin(), cryptogram.end());
    sim::Bytes mac = OpenSslDes::CbcMac(transient, apdu);
    mac.resize(4);
    if (spoilMac) {
        mac[3] ^= 0x80;
    }
    apdu.insert(apdu.end(), mac.begin(), mac.end());
    return Send(apdu);
}
