// The PSAM's computations: key set-up BF DE with 0 to 3 diversification
// levels, 80 FA encryption and MAC under the working key, the purchase
// MAC1 (80 70) with its terminal serial and the MAC2 check (80 72). Every
// expected value is computed with OpenSSL (SchemeOracle), and every
// refusal must leave the PSAM image as it was.

#include <gtest/gtest.h>

#include "CardFactory.h"
#include "OpenSslDes.h"
#include "SchemeOracle.h"

namespace {

using OpenSslDes::Concat;
using oracle::Hex;
using oracle::HexOf;

const sim::Bytes kIrk = Hex("83B846F47DB287091BCB7ED775A064E9");
const sim::Bytes kDpk = Hex("25D815FFEA8917A9F85141E1EEB97FC9");
const sim::Bytes kStk = Hex("4AF15078C23D0717EE1B32649B6E6A18");
const sim::Bytes kTerminal = Hex("112233445566");
const sim::Bytes kChallenge = Hex("0102030405060708");
const std::vector<sim::Bytes> kFactors{Hex("1111111111111111"), Hex("2222222222222222"),
                                       Hex("3333333333333333")};

sim::CardImage NewPsam()
{
    sim::NewCardOptions options;
    options.family = sim::CardFamily::Psam;
    options.terminal = kTerminal;
    options.psamKeys = {NewKey(sim::KeyType::Irk, 0x09, kIrk),
                        NewKey(sim::KeyType::Dpk, 0x01, kDpk),
                        NewKey(sim::KeyType::Stk, 0x01, kStk)};
    return sim::CardFactory::Create(options);
}

class PsamTest : public ::testing::Test {
protected:
    PsamTest() : psam_(NewPsam()) {}

    void SelectApplication() { psam_.Run({{"00A4040006D15600000590", 0x9000}}); }

    // BF DE with `levels` factors and the challenge.
    std::string SetUp(std::uint8_t usage, std::uint8_t index, std::size_t levels)
    {
        sim::Bytes data;
        for (std::size_t i = 0; i < levels; ++i) {
            data = Concat({data, kFactors[i]});
        }
        data = Concat({data, kChallenge});
        return HexOf(Concat({{0xBF, 0xDE, usage, index, std::uint8_t(data.size())}, data}));
    }

    IssuingCard psam_;
};

TEST_F(PsamTest, KeySetUpDiversifiesByTheLevelOfTheUsageAndEncrypts)
{
    SelectApplication();
    const sim::Bytes block = Hex("03123456800000AA");
    struct Case {
        std::uint8_t usage;
        std::size_t levels;
    };
    for (const Case& c : {Case{0x08, 0}, Case{0x28, 1}, Case{0x48, 2}, Case{0x68, 3}}) {
        SCOPED_TRACE(int(c.usage));
        const std::vector<sim::Bytes> factors(kFactors.begin(), kFactors.begin() + c.levels);
        const sim::Bytes working = oracle::WorkingKey(oracle::Diversify(kIrk, factors), kChallenge);
        psam_.Run({{SetUp(c.usage, 0x09, c.levels).c_str(), 0x9000, ""},
                   {("80FA000008" + HexOf(block)).c_str(), 0x9000,
                    HexOf(OpenSslDes::Encrypt(working, block)).c_str()}});
    }
}

TEST_F(PsamTest, MacStartsFromTheGivenInitialValueOverDataAsGiven)
{
    SelectApplication();
    // The library's PIN reload MAC request: IV, then 84 24 00 01 0C || E || 80 00 00.
    const sim::Bytes iv = Hex("0000000000000000");
    const sim::Bytes blocks = Hex("842400010C1122334455667788800000");
    const sim::Bytes working =
        oracle::WorkingKey(oracle::Diversify(kIrk, {kFactors[0]}), kChallenge);
    const std::string expected = HexOf(oracle::ChainMac4(working, iv, blocks));
    psam_.Run({{SetUp(0x28, 0x09, 1).c_str(), 0x9000},
               {("80FA050018" + HexOf(iv) + HexOf(blocks)).c_str(), 0x9000, expected.c_str()}});
    // A non-zero initial value enters the chain.
    const sim::Bytes iv2 = Hex("A5A5A5A5A5A5A5A5");
    const std::string expected2 = HexOf(oracle::ChainMac4(working, iv2, blocks));
    psam_.Run({{("80FA050018" + HexOf(iv2) + HexOf(blocks)).c_str(), 0x9000, expected2.c_str()}});
}

TEST_F(PsamTest, RefusalsOfTheDesCommands)
{
    psam_.Run({{"80FA0000081122334455667788", 0x6985},  // no working key yet
               {"00A4040006D15600000590", 0x9000}});
    psam_.Run({
        {SetUp(0x88, 0x09, 1).c_str(), 0x6A86},           // high nibble 8: no such level
        {SetUp(0x18, 0x09, 1).c_str(), 0x6A86},           // odd level nibble
        {"BFDE2809081122334455667788", 0x6700},           // one level announced, no factor
        {SetUp(0x28, 0x07, 1).c_str(), 0x6A88},           // no IRK 07
        {SetUp(0x24, 0x09, 1).c_str(), 0x6A88},           // usage 4 names no kind of key
        {SetUp(0x28, 0x09, 1).c_str(), 0x9000},
        {"80FA0500081122334455667788", 0x6700},           // a MAC needs IV and a block
        {"80FA00000711223344556677", 0x6700},             // not whole blocks
        {"80FA0100081122334455667788", 0x6A86},
    });
}

TEST_F(PsamTest, KeysOfTheApplicationAreFoundFromItOnly)
{
    // In the MF the application's keys are out of reach.
    psam_.Run({{SetUp(0x28, 0x09, 1).c_str(), 0x6A88}});
}

// 80 70 data: random, offline counter, amounts, type, date-time, key
// version, algorithm, diversification data.
sim::Bytes PurchaseData(std::uint8_t version = 0x01, std::uint8_t algorithm = 0x00)
{
    return Concat({Hex("A1B2C3D4"), Hex("0005"), Hex("000003E8"), Hex("00000064"), Hex("0000000A"),
                   {0x32}, Hex("20261212153000"), {version, algorithm}, kFactors[0]});
}

TEST_F(PsamTest, PurchaseMacCountsTheSerialAndChecksMac2Once)
{
    SelectApplication();
    const sim::Bytes dpk = oracle::Diversify(kDpk, {kFactors[0]});
    for (std::uint8_t serial = 1; serial <= 2; ++serial) {
        SCOPED_TRACE(int(serial));
        const sim::Bytes serialBytes{0x00, 0x00, 0x00, serial};
        const sim::Bytes sespk =
            OpenSslDes::Encrypt(dpk, Concat({Hex("A1B2C3D4"), Hex("0005"), {0x00, serial}}));
        const sim::Bytes mac1 = oracle::Mac4(
            sespk, Concat({Hex("000003E8000000640000000A"), {0x32}, kTerminal,
                           Hex("20261212153000")}));
        const std::string expected = HexOf(Concat({serialBytes, mac1}));
        const std::string mac2 = HexOf(oracle::Mac4(sespk, Hex("000003E8")));
        psam_.Run({{("8070010024" + HexOf(PurchaseData())).c_str(), 0x9000, expected.c_str()},
                   {("8072000004" + mac2).c_str(), 0x9000},
                   {("8072000004" + mac2).c_str(), 0x6985}});  // checked once
    }
    const sim::CardFile* serialFile = psam_.card.Image().mf->Child(0xDF01)->Child(0x0017);
    ASSERT_NE(serialFile, nullptr);
    EXPECT_EQ(HexOf(serialFile->data), "00000002");
}

TEST_F(PsamTest, WrongMac2AndRefusedPurchaseData)
{
    SelectApplication();
    psam_.Run({
        {("8070010024" + HexOf(PurchaseData(0x02))).c_str(), 0x6A88},        // no DPK 02
        {("8070010024" + HexOf(PurchaseData(0x01, 0x01))).c_str(), 0x6A80},  // algorithm 01
        {("8070000024" + HexOf(PurchaseData())).c_str(), 0x6A86},
        {"80700100041122334455", 0x6700},
        {"807200000411223344", 0x6985},  // no MAC1 issued
        {("8070010024" + HexOf(PurchaseData())).c_str(), 0x9000},
        {"807200000411223344", 0x9302},
        {"807200000411223344", 0x6985},
    });
}

TEST_F(PsamTest, ResetForgetsTheWorkingKey)
{
    SelectApplication();
    psam_.Run({{SetUp(0x28, 0x09, 1).c_str(), 0x9000}});
    psam_.PowerCycle();
    psam_.Run({{"80FA0000081122334455667788", 0x6985}});
}

}  // namespace
