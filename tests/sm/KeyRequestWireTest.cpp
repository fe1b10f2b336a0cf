// Key requests of both models on the wire, as the simulator receives them,
// and the keys that come back, checked against the scheme's derivation.
#include <gtest/gtest.h>

#include "Oracle.h"
#include "SmHostFixture.h"

namespace {

using oracle::Bytes;

// Each factor is 16 hex digits, which FromHex turns into 8 bytes for the model-30 frames.
constexpr const char* kDiv1 = "1122334455667788";
constexpr const char* kDiv2 = "8877665544332211";
// Appended unchanged after the factors in every expected model-56 request text, which brings a
// one-factor request to 48 characters.
constexpr const char* kKeyTail = "0000080000000000000000";

// One shape of key request; kKeyCases below covers all four pairs of length code and factor count.
struct KeyCase {
    const char* lengthCode;
    const char* div2;  // null: one factor
};

const KeyCase kKeyCases[] = {{"1", nullptr}, {"1", kDiv2}, {"2", nullptr}, {"2", kDiv2}};

// The key the scheme derives for master key `index` and the case's factors.
std::string ExpectedKey(const std::string& index, const KeyCase& c)
{
    // Length code "1" asks for an 8-byte key and any other code for 16 bytes; a missing second
    // factor goes to the oracle as an empty string.
    return oracle::DiversifiedKey(index, kDiv1, c.div2 != nullptr ? c.div2 : "",
                                  c.lengthCode[0] == '1' ? 8 : 16);
}

// Ten bytes of head (0xB0, the command and eight zeros), then the index bytes: 12 bytes for the
// two-byte index used below.
Bytes Header30(std::uint8_t command, const Bytes& index)
{
    Bytes header = {0xB0, command, 0, 0, 0, 0, 0, 0, 0, 0};
    header.insert(header.end(), index.begin(), index.end());
    return header;
}

Bytes Factors(const KeyCase& c)
{
    // A count byte, 0x01 or 0x02, then 8 bytes per factor: 9 bytes for one factor, 17 for two.
    Bytes factors = {static_cast<std::uint8_t>(c.div2 != nullptr ? 0x02 : 0x01)};
    const Bytes div1 = OpenSslDes::FromHex(kDiv1);
    factors.insert(factors.end(), div1.begin(), div1.end());
    if (c.div2 != nullptr) {
        const Bytes div2 = OpenSslDes::FromHex(c.div2);
        factors.insert(factors.end(), div2.begin(), div2.end());
    }
    return factors;
}

using SmKeyRequestWire = SmHostFixture;

TEST_F(SmKeyRequestWire, Model30SendsTwoRequestsFor8ByteKeysAndOneFor16ByteKeys)
{
    SmSimulator machine({"--mode", "30"});
    ASSERT_EQ(ConnectByParm(machine.Port(), 1, 2), 1);
    const Bytes index = {0x00, 0x03};
    std::size_t seen = 0;
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(std::string(c.lengthCode) + (c.div2 ? " two factors" : " one factor"));
        char key[40] = {};
        ASSERT_EQ(GetKeyFromSM(c.lengthCode, "0003", kDiv1, c.div2, key), 1);
        EXPECT_EQ(key, ExpectedKey("0003", c));

        // Requests build up over the whole test, so only those past the count seen after the
        // previous case belong to this one.
        const auto requests = machine.Requests();
        const std::vector<Bytes> sent(requests.begin() + static_cast<std::ptrdiff_t>(seen),
                                      requests.end());
        seen = requests.size();
        const Bytes factors = Factors(c);
        if (c.lengthCode[0] == '1') {
            ASSERT_EQ(sent.size(), 2u);
            Bytes first = Header30(0xA0, index);
            first.insert(first.end(), index.begin(), index.end());
            first.insert(first.end(), factors.begin(), factors.end());
            // 12 header bytes, the 2-byte index again and the factors: 12 + 2 + 9 = 23, or 31 with
            // 17 factor bytes.
            EXPECT_EQ(sent[0].size(), c.div2 ? 31u : 23u);
            EXPECT_EQ(sent[0], first);
            Bytes second = Header30(0x13, index);
            second.insert(second.end(), {0x00, 0x00, 0x08});
            ASSERT_EQ(sent[1].size(), 23u);
            // Only the first 15 bytes, the header plus 00 00 08, are checked; the remaining 8 of
            // the 23 are not.
            EXPECT_EQ(Bytes(sent[1].begin(), sent[1].begin() + 15), second);
        } else {
            ASSERT_EQ(sent.size(), 1u);
            Bytes only = Header30(0x61, index);
            only.insert(only.end(), factors.begin(), factors.end());
            // No repeated index here: 12 + 9 = 21 bytes, or 29 with two factors.
            EXPECT_EQ(sent[0].size(), c.div2 ? 29u : 21u);
            EXPECT_EQ(sent[0], only);
        }
    }
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(CloseConnect(), 1);
}

TEST_F(SmKeyRequestWire, Model30ThroughAFrontEndHostSendsNothingAtConnection)
{
    SmSimulator host({"--mode", "30"});
    ASSERT_EQ(ConnectByParm(host.Port(), 1, 1), 1);
    // With mode 1 the connect itself sends no request to a model-30 host.
    EXPECT_TRUE(host.Requests().empty());
    char key[40] = {};
    ASSERT_EQ(GetKeyFromSM("2", "0001", kDiv1, nullptr, key), 1);
    EXPECT_EQ(key, ExpectedKey("0001", {"2", nullptr}));
}

TEST_F(SmKeyRequestWire, Model56DirectUsesTheIkOfTheSettingsFile)
{
    WriteIni(IkSettings('1'));
    SmSimulator machine({"--mode", "56"});
    ASSERT_EQ(ConnectByParm(machine.Port(), 2, 2), 1);
    EXPECT_TRUE(machine.Requests().empty()) << "a direct link asks for no IK";
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(std::string(c.lengthCode) + (c.div2 ? " two factors" : " one factor"));
        char key[40] = {};
        ASSERT_EQ(GetKeyFromSM(c.lengthCode, "0002", kDiv1, c.div2, key), 1);
        EXPECT_EQ(key, ExpectedKey("0002", c));
        // Prefix F61, a digit for the factor count, the length code, then 00003 for index 0002, so
        // the five-digit field is not the index as given; 5 + 5 + 16 + 22 = 48 characters, or 64
        // with the second factor.
        const std::string expected = std::string("F61") + (c.div2 ? "2" : "1") + c.lengthCode +
                                     "00003" + kDiv1 + (c.div2 ? c.div2 : "") + kKeyTail;
        const std::string sent = machine.TextRequests().back();
        EXPECT_EQ(sent.size(), c.div2 ? 64u : 48u);
        EXPECT_EQ(sent, expected);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SmKeyRequestWire, FrontEndHostHandsOutTheIkOnReadIk)
{
    SmSimulator host({"--mode", "frontend56"});
    ASSERT_EQ(ConnectByParm(host.Port(), 2, 1), 1);
    // During the connect, the front-end host is asked for the IK with one READIK text request.
    ASSERT_EQ(host.TextRequests(), std::vector<std::string>{"READIK"});
    char key[40] = {};
    ASSERT_EQ(GetKeyFromSM("2", "0006", kDiv1, kDiv2, key), 1);
    EXPECT_EQ(key, ExpectedKey("0006", {"2", kDiv2}));
    // F61, two factors, length code 2, then 00007 where the index was 0006.
    EXPECT_EQ(host.TextRequests().back().substr(0, 10), "F612200007");
    EXPECT_FALSE(IniExists()) << "the IK of a front-end host is not read from the file";
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
