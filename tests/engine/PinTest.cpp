// The PIN commands of the user cards (CHANGE PIN, PIN RELOAD, PIN UNBLOCK)
// and APPLICATION BLOCK, on every family, with the commands composed as the
// library composes them: the protected ones through a simulated PSAM whose
// answers are checked against OpenSSL, and the unblock MAC on OpenSSL.

#include <gtest/gtest.h>

#include "CardFactory.h"
#include "CardImageJson.h"
#include "OpenSslDes.h"
#include "SchemeOracle.h"

namespace {

using OpenSslDes::Concat;
using oracle::Hex;
using oracle::HexOf;

const sim::Bytes kIrk = Hex("83B846F47DB287091BCB7ED775A064E9");
const sim::Bytes kStk = Hex("4AF15078C23D0717EE1B32649B6E6A18");
const sim::Bytes kDivData = Hex("0123456789ABCDEF");
const sim::Bytes kUnblockConstant = Hex("3A7D5E19C2B84F60");

sim::CardImage NewUserCard(sim::CardFamily family)
{
    sim::NewCardOptions options;
    options.family = family;
    options.layout = "purse";
    options.applicationKeys = {NewKey(sim::KeyType::Irk, 1, oracle::Diversify(kIrk, {kDivData})),
                               NewKey(sim::KeyType::Stk, 1, oracle::Diversify(kStk, {kDivData}))};
    return sim::CardFactory::Create(options);
}

sim::CardImage NewPsam()
{
    sim::NewCardOptions options;
    options.family = sim::CardFamily::Psam;
    options.psamKeys = {NewKey(sim::KeyType::Irk, 0x09, kIrk),
                        NewKey(sim::KeyType::Stk, 0x01, kStk)};
    return sim::CardFactory::Create(options);
}

class PinTest : public ::testing::TestWithParam<sim::CardFamily> {
protected:
    PinTest() : card_(NewUserCard(GetParam())), psam_(NewPsam())
    {
        card_.Run({{"00A4000002DF01", 0x9000}});
        psam_.Run({{"00A4000002DF01", 0x9000}});
    }

    // What ReloadPIN sends: the PIN block encrypted and the MAC computed by
    // the PSAM after BF DE 28 09 with the card's data and challenge; each
    // PSAM answer compared with OpenSSL's.
    std::string ReloadCommand(const sim::Bytes& pinBlock, bool spoilMac = false)
    {
        const sim::Bytes r = card_.Challenge(0x00, 0x84, 8);
        const std::string setUp = "BFDE280910" + HexOf(kDivData) + HexOf(r);
        const sim::Bytes working = oracle::WorkingKey(oracle::Diversify(kIrk, {kDivData}), r);
        const sim::Bytes expectedE = OpenSslDes::Encrypt(working, pinBlock);
        psam_.Run({{setUp.c_str(), 0x9000}});
        const sim::Response e = psam_.Send("80FA000008" + HexOf(pinBlock));
        EXPECT_EQ(HexOf(e.data), HexOf(expectedE));
        const sim::Bytes macData = Concat({Hex("842400010C"), e.data, Hex("800000")});
        psam_.Run({{setUp.c_str(), 0x9000}});
        sim::Response mac = psam_.Send("80FA0500180000000000000000" + HexOf(macData));
        EXPECT_EQ(HexOf(mac.data), HexOf(oracle::Mac4(working, Concat({Hex("842400010C"), e.data}))));
        if (spoilMac) {
            mac.data[0] ^= 0x01;
        }
        return "842400010C" + HexOf(e.data) + HexOf(mac.data);
    }

    std::string UnblockCommand(bool spoilMac = false)
    {
        const sim::Bytes r = card_.Challenge(0x00, 0x84, 8);
        sim::Bytes mac = oracle::Mac4(OpenSslDes::Encrypt(r, kUnblockConstant), Hex("8424000004"));
        if (spoilMac) {
            mac[3] ^= 0x80;
        }
        return "8424000004" + HexOf(mac);
    }

    std::string BlockCommand(bool spoilMac = false)
    {
        const sim::Bytes r = card_.Challenge(0x00, 0x84, 8);
        psam_.Run({{("BFDE260110" + HexOf(kDivData) + HexOf(r)).c_str(), 0x9000}});
        sim::Response mac = psam_.Send("80FA0500100000000000000000841E000104800000");
        EXPECT_EQ(HexOf(mac.data),
                  HexOf(oracle::Mac4(oracle::WorkingKey(oracle::Diversify(kStk, {kDivData}), r),
                                     Hex("841E000104"))));
        if (spoilMac) {
            mac.data[1] ^= 0x10;
        }
        return "841E000104" + HexOf(mac.data);
    }

    void BlockPin()
    {
        card_.Run({{"00200000021111", 0x63C2}, {"00200000021111", 0x63C1},
                   {"00200000021111", 0x63C0}, {"0020000003123456", 0x6983}});
    }

    IssuingCard card_;
    IssuingCard psam_;
};

TEST_P(PinTest, ChangePinPresentsTheOldOne)
{
    card_.Run({
        {"805E010007999999FF654321", 0x63C2},  // wrong old PIN: a try spent
        {"805E010007123456FF", 0x6700},        // no new PIN
        {"805E010003123456", 0x6700},          // no separator
        {"805E010009123456FF11223344556677", 0x6700},  // new PIN of 7 bytes
        {"805E020007123456FF654321", 0x6A86},
        {"805E010007123456FF654321", 0x9000},
        {"0020000003123456", 0x63C2},
        {"0020000003654321", 0x9000},
        {"805E010006654321FF4321", 0x9000},  // a new PIN of another length
        {"00200000024321", 0x9000},
    });
}

TEST_P(PinTest, ChangePinOfABlockedPinIsRefused)
{
    BlockPin();
    card_.Run({{"805E010007123456FF654321", 0x6983}});
}

TEST_P(PinTest, ReloadSetsTheNewPinAndUnblocksIt)
{
    BlockPin();
    // A 6-digit PIN: 03, the PIN, 80 00 00 00; 12 digits: 06, the PIN, 80.
    card_.Run({{ReloadCommand(Hex("0398765480000000")).c_str(), 0x9000}});
    card_.Run({{"0020000003987654", 0x9000}});
    card_.Run({{ReloadCommand(Hex("0611223344556680")).c_str(), 0x9000}});
    card_.Run({{"0020000006112233445566", 0x9000}});
}

TEST_P(PinTest, ReloadRefusals)
{
    // Each protected command takes a fresh challenge: one step per run.
    card_.Run({{"842400010C112233445566778811223344", 0x6985}});  // no challenge
    card_.Run({{ReloadCommand(Hex("0398765480000000"), true).c_str(), 0x6988}});
    card_.Run({{"842400010C112233445566778811223344", 0x6985}});  // challenge used up
    card_.Run({{ReloadCommand(Hex("0798765480000000")).c_str(), 0x6A80}});  // not a PIN block
    card_.Run({{ReloadCommand(Hex("0298765480000000")).c_str(), 0x6A80}});  // 80 misplaced
    card_.Run({{"842400010B112233445566778811223344", 0x6700},
               {"842401010C11223344556677881122334455", 0x6A86},
               {"0020000003123456", 0x9000}});
}

TEST_P(PinTest, UnblockRestoresTheTriesOfTheSamePin)
{
    BlockPin();
    card_.Run({{UnblockCommand(true).c_str(), 0x6988}});
    card_.Run({{"0020000003123456", 0x6983}});
    card_.Run({{UnblockCommand().c_str(), 0x9000}});
    card_.Run({{"0020000003123456", 0x9000}});
    card_.Run({{"8424000004112233", 0x6700}, {"842400000411223344", 0x6985}});
}

TEST_P(PinTest, ApplicationBlockLeavesOnlySelection)
{
    card_.Run({{BlockCommand(true).c_str(), 0x6988}});
    card_.Run({{"00B0950004", 0x9000}, {"841E00010411223344", 0x6985}});  // challenge used up
    card_.Run({{BlockCommand().c_str(), 0x9000}});
    card_.Run({{"00B0950004", 0x6A81},
               {"805C000204", 0x6A81},
               {"0084000008", 0x6A81},
               {"00A4000002DF01", 0x9000}});
    card_.PowerCycle();
    card_.Run({{"00A4000002DF01", 0x9000}, {"0020000003123456", 0x6A81}});
    EXPECT_NE(card_.Snapshot().find("\"blocked\":true"), std::string::npos);
    // The MF stays usable.
    card_.Run({{"00A40000023F00", 0x9000}, {"0084000008", 0x9000, nullptr, 8}});
    // Round trip through the image file format.
    const sim::CardImage copy =
        sim::CardImageJson::FromJson(sim::CardImageJson::ToJson(card_.card.Image(), false));
    EXPECT_TRUE(copy.mf->Child(0xDF01)->blocked);
}

INSTANTIATE_TEST_SUITE_P(Families, PinTest,
                         ::testing::Values(sim::CardFamily::Watchdata, sim::CardFamily::Mingwah,
                                           sim::CardFamily::Cret11, sim::CardFamily::Cret12,
                                           sim::CardFamily::Tecsun0081),
                         [](const auto& info) {
                             return std::string(sim::CardFamilies::Name(info.param));
                         });

}  // namespace
