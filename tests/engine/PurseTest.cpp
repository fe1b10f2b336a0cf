// The purse of the user cards: GET BALANCE, the load (INITIALIZE FOR LOAD,
// CREDIT FOR LOAD) as the library runs it with a process key, and the
// purchase (INITIALIZE FOR PURCHASE, DEBIT FOR PURCHASE) with MAC1 from a
// simulated PSAM and MAC2 checked by it; every MAC, session key and TAC
// recomputed with OpenSSL, every refusal leaving the card as it was.

#include <gtest/gtest.h>

#include "CardFactory.h"
#include "OpenSslDes.h"
#include "SchemeOracle.h"

namespace {

using OpenSslDes::Concat;
using oracle::Hex;
using oracle::HexOf;

// Master keys for DLK, DPK and DTK: the card gets each one diversified with kDivData, while the
// PSAM gets kDpk as it stands.
const sim::Bytes kDlk = Hex("9FEC34FA892BF9AC10C96F07F5A314AC");
const sim::Bytes kDpk = Hex("25D815FFEA8917A9F85141E1EEB97FC9");
const sim::Bytes kDtk = Hex("C27DC348EBA51537D67E4588FD788615");
const sim::Bytes kDivData = Hex("0000000012345678");
const sim::Bytes kTerminal = Hex("112233445566");
const sim::Bytes kDateTime = Hex("20261212153000");

sim::Bytes CardKey(const sim::Bytes& master)
{
    return oracle::Diversify(master, {kDivData});
}

sim::Bytes TacKey()
{
    // The TAC key is the card's DTK folded: its two 8-byte halves are XORed into one 8-byte key,
    // which the oracle's DES then uses as single DES.
    const sim::Bytes dtk = CardKey(kDtk);
    sim::Bytes key(8);
    for (std::size_t i = 0; i < 8; ++i) {
        key[i] = std::uint8_t(dtk[i] ^ dtk[8 + i]);
    }
    return key;
}

sim::CardImage NewUserCard(sim::CardFamily family, std::uint32_t balance)
{
    sim::NewCardOptions options;
    options.family = family;
    options.layout = "purse";
    options.balance = balance;
    options.applicationKeys = {NewKey(sim::KeyType::Dlk, 1, CardKey(kDlk)),
                               NewKey(sim::KeyType::Dpk, 1, CardKey(kDpk)),
                               NewKey(sim::KeyType::Dtk, 1, CardKey(kDtk))};
    return sim::CardFactory::Create(options);
}

sim::CardImage NewPsam()
{
    sim::NewCardOptions options;
    options.family = sim::CardFamily::Psam;
    options.terminal = kTerminal;
    // The PSAM holds only the undiversified DPK under index 0x01; the MAC1 input that
    // PurchaseCommand sends it carries 01 00 and kDivData beside the transaction data.
    options.psamKeys = {NewKey(sim::KeyType::Dpk, 0x01, kDpk)};
    return sim::CardFactory::Create(options);
}

sim::Bytes Slice(const sim::Bytes& data, std::size_t at, std::size_t length)
{
    return sim::Bytes(data.begin() + std::ptrdiff_t(at),
                      data.begin() + std::ptrdiff_t(at + length));
}

class PurseTest : public ::testing::TestWithParam<sim::CardFamily> {
protected:
    // Each test and each family gets a fresh card with balance 0x186A0 (100000) and a fresh PSAM,
    // both with DF01 selected before any purse command.
    PurseTest() : card_(NewUserCard(GetParam(), 0x000186A0)), psam_(NewPsam())
    {
        card_.Run({{"00A4000002DF01", 0x9000}});
        psam_.Run({{"00A4000002DF01", 0x9000}});
    }

    // INITIALIZE FOR LOAD; gives the answer and the session key.
    sim::Bytes InitializeLoad(const sim::Bytes& amount, sim::Bytes& sessionKey)
    {
        // Lc 0B is 11 bytes: key index 01, the 4-byte amount and the 6-byte terminal.
        const sim::Response init =
            card_.Send("805000020B01" + HexOf(amount) + HexOf(kTerminal));
        EXPECT_EQ(init.sw, 0x9000);
        EXPECT_EQ(init.data.size(), 16u);
        // A short answer returns empty, so the slices below never run past its end; the EXPECTs
        // above have already recorded the failure.
        if (init.data.size() != 16) {
            return {};
        }
        // The session key is the DLK encryption of bytes 8..12, then the counter at 4..6, then
        // 8000, which makes the 8-byte block DES needs.
        sessionKey = OpenSslDes::Encrypt(
            CardKey(kDlk), Concat({Slice(init.data, 8, 4), Slice(init.data, 4, 2), Hex("8000")}));
        // MAC1 must equal the oracle's MAC over the old balance (bytes 0..4), the amount, the byte
        // 0x31 that the load MACs carry, and the terminal.
        EXPECT_EQ(HexOf(Slice(init.data, 12, 4)),
                  HexOf(oracle::Mac4(sessionKey, Concat({Slice(init.data, 0, 4), amount, {0x31},
                                                         kTerminal}))));
        return init.data;
    }

    std::string CreditCommand(const sim::Bytes& amount, const sim::Bytes& sessionKey)
    {
        // MAC2 covers the amount, but the command does not carry it: Lc 0B is 11 bytes, the 7-byte
        // date-time and the 4-byte MAC2, so the card must take the amount from its initialisation.
        const sim::Bytes mac2 =
            oracle::Mac4(sessionKey, Concat({amount, {0x31}, kTerminal, kDateTime}));
        return "805200000B" + HexOf(kDateTime) + HexOf(mac2);
    }

    // INITIALIZE FOR PURCHASE and the PSAM's MAC1: gives the DEBIT command.
    std::string PurchaseCommand(const sim::Bytes& amounts, sim::Bytes* sessionKey = nullptr)
    {
        // Lc 0x13 is 19 bytes: key index 01, three 4-byte amounts and the terminal; the 22-byte
        // answer is read at 4..14, 14..16 and 18..22.
        const sim::Response init = card_.Send("805001021301" + HexOf(amounts) + HexOf(kTerminal));
        EXPECT_EQ(init.sw, 0x9000);
        EXPECT_EQ(init.data.size(), 22u);
        if (init.data.size() != 22) {
            return {};
        }
        EXPECT_EQ(HexOf(Slice(init.data, 4, 10)), "00000000000000000000");
        const sim::Bytes random = Slice(init.data, 18, 4);
        const sim::Bytes counter = Slice(init.data, 14, 2);
        // The PSAM input is 4 + 2 + 12 + 1 + 7 + 2 + 8 = 36 bytes, the 0x24 in the header; 0x32
        // stands where the load has 0x31.
        const sim::Bytes data = Concat({random, counter, amounts, {0x32}, kDateTime, {0x01, 0x00},
                                        kDivData});
        const sim::Response mac1 = psam_.Send("8070010024" + HexOf(data));
        EXPECT_EQ(mac1.sw, 0x9000);
        if (mac1.data.size() != 8) {
            return {};
        }
        // Callers that check no MAC2 pass no pointer; the session key is the card DPK's encryption
        // of random, counter and bytes 2..4 of the PSAM's answer.
        if (sessionKey) {
            *sessionKey = OpenSslDes::Encrypt(CardKey(kDpk),
                                          Concat({random, counter, Slice(mac1.data, 2, 2)}));
        }
        // Lc 0F is 15 bytes: the first 4 bytes of the PSAM's answer, the 7-byte date-time, and the
        // PSAM's last 4 bytes as MAC1.
        return "805401000F" + HexOf(Slice(mac1.data, 0, 4)) + HexOf(kDateTime) +
               HexOf(Slice(mac1.data, 4, 4));
    }

    IssuingCard card_;
    IssuingCard psam_;
};

TEST_P(PurseTest, BalanceAsTheCardHoldsIt)
{
    // 0x000186A0 is the fixture's balance; 01 in place of 02 gives 6A86, and Le 08 in place of 04
    // gives 6700.
    card_.Run({{"805C000204", 0x9000, "000186A0"},
               {"805C000104", 0x6A86},
               {"805C000208", 0x6700},
               {"00A40000023F00", 0x9000},
               {"805C000204", 0x6A82}});  // the MF has no purse
}

TEST_P(PurseTest, LoadCreditsCountsAndAnswersTheTac)
{
    const sim::Bytes amount = Hex("000003E8");
    sim::Bytes sessionKey;
    const sim::Bytes init = InitializeLoad(amount, sessionKey);
    // Before any load, the answer opens with the balance 0x186A0 and the counter 0000.
    ASSERT_EQ(HexOf(Slice(init, 0, 6)), "000186A00000");
    // The TAC covers the new balance, 100000 + 1000 = 101000 = 0x18A88, then the counter before
    // the load, the amount, 0x31, the terminal and the date-time, all under TacKey.
    const sim::Bytes tac = oracle::Mac4(
        TacKey(), Concat({Hex("00018A88"), Hex("0000"), amount, {0x31}, kTerminal, kDateTime}));
    card_.Run({{CreditCommand(amount, sessionKey).c_str(), 0x9000, HexOf(tac).c_str()},
               {"805C000204", 0x9000, "00018A88"}});
    // The next load starts from the new balance and counter.
    const sim::Bytes next = InitializeLoad(Hex("00000001"), sessionKey);
    EXPECT_EQ(HexOf(Slice(next, 0, 6)), "00018A880001");
}

TEST_P(PurseTest, LoadRefusalsChangeNothing)
{
    const sim::Bytes amount = Hex("000003E8");
    // After the CREDIT with nothing initialised, 01 in place of 02 gives 6A86, Lc 0A with a 5-byte
    // terminal gives 6700, and FFFFFFFF on top of 0x186A0 would pass 32 bits.
    card_.Run({{"805200000B2026121215300011223344", 0x9406},  // no INITIALIZE
               {"805000010B01000003E8112233445566", 0x6A86},
               {"805000020A01000003E81122334455", 0x6700},
               {"805000020B01FFFFFFFF112233445566", 0x6985}});  // balance would overflow
    sim::Bytes sessionKey;
    InitializeLoad(amount, sessionKey);
    std::string credit = CreditCommand(amount, sessionKey);
    // Changing the last hex digit spoils MAC2 only; the ternary makes the new digit always differ
    // from the old one.
    credit[credit.size() - 1] = credit.back() == '0' ? '1' : '0';
    card_.Run({{credit.c_str(), 0x9302},
               {CreditCommand(amount, sessionKey).c_str(), 0x9406},  // one attempt only
               {"805C000204", 0x9000, "000186A0"}});
    // A load started in one directory does not complete in another.
    InitializeLoad(amount, sessionKey);
    card_.Run({{"00A40000023F00", 0x9000},
               {"00A4000002DF01", 0x9000},
               {CreditCommand(amount, sessionKey).c_str(), 0x9406}});
}

TEST_P(PurseTest, PurchaseWithThePsamDebitsAmountOne)
{
    const sim::Bytes amounts = Hex("000003E8000000640000000A");
    sim::Bytes sessionKey;
    const std::string debit = PurchaseCommand(amounts, &sessionKey);
    // Hex digits 10..18 of the DEBIT command come after its 5-byte header; they are its first 4
    // data bytes, the serial the PSAM answered with.
    const sim::Bytes serial = Hex(debit.substr(10, 8));
    const sim::Bytes tac = oracle::Mac4(
        TacKey(), Concat({amounts, {0x32}, kTerminal, serial, kDateTime}));
    // MAC2 covers amount one only, 0x3E8 of the three amounts.
    const sim::Bytes mac2 = oracle::Mac4(sessionKey, Hex("000003E8"));
    // The answer is the TAC then MAC2, and the balance falls by amount one: 100000 − 1000 = 99000
    // = 0x182B8.
    card_.Run({{debit.c_str(), 0x9000, HexOf(Concat({tac, mac2})).c_str()},
               {"805C000204", 0x9000, "000182B8"}});
    // The PSAM must accept the card's MAC2.
    psam_.Run({{("8072000004" + HexOf(mac2)).c_str(), 0x9000}});
    // The offline counter moved on; the next purchase uses serial 2.
    const sim::Response init =
        card_.Send("805001021301000000010000000000000000" + HexOf(kTerminal));
    ASSERT_EQ(init.sw, 0x9000);
    EXPECT_EQ(HexOf(Slice(init.data, 14, 2)), "0001");
}

TEST_P(PurseTest, PurchaseRefusalsChangeNothing)
{
    // 14 data bytes against Lc 0F give 6700; the full 15 bytes, with no INITIALIZE FOR PURCHASE
    // before them, give 9406.
    card_.Run({{"805401000F0000000120261212153000112233", 0x6700},
               {"805401000F000000012026121215300011223344", 0x9406}});
    // Amount 1 above the balance: MAC1 right, 9401.
    const std::string tooMuch = PurchaseCommand(Hex("000186A10000000000000000"));
    card_.Run({{tooMuch.c_str(), 0x9401}, {"805C000204", 0x9000, "000186A0"}});
    std::string wrongMac = PurchaseCommand(Hex("000000010000000000000000"));
    // The second-to-last hex digit lies in MAC1, the command's last 4 bytes; writing A or B is
    // always a change.
    wrongMac[wrongMac.size() - 2] = wrongMac[wrongMac.size() - 2] == 'A' ? 'B' : 'A';
    card_.Run({{wrongMac.c_str(), 0x9302}, {"805C000204", 0x9000, "000186A0"}});
    // A MAC1 the PSAM made for other amounts than the card initialised with.
    const std::string other = PurchaseCommand(Hex("000000020000000000000000"));
    // Initialising again with amount 1 replaces the state that `other` was made against.
    card_.Send("805001021301000000010000000000000000" + HexOf(kTerminal));
    // After it, Lc 12 with a 5-byte terminal gives 6700, and 01 in place of 02 gives 6A86.
    card_.Run({{other.c_str(), 0x9302},
               {"8050010212010000000100000000000000001122334455", 0x6700},
               {"805001011301000000010000000000000000112233445566", 0x6A86}});
}

TEST_P(PurseTest, KeyIndexTheCardDoesNotHold)
{
    const sim::CardFamily family = GetParam();
    // The commands below name key index 05 where the cards hold their keys under 01; the other
    // families answer 9403.
    const bool ownIdentifiers = family == sim::CardFamily::Mingwah ||
                                family == sim::CardFamily::Cret11 ||
                                family == sim::CardFamily::Cret12;
    // Mingwah and CRET cards keep their purse keys under their own
    // identifiers and take the directory's key whatever the index.
    card_.Run({{"805000020B05000003E8112233445566", std::uint16_t(ownIdentifiers ? 0x9000 : 0x9403)},
               {"805001021305000000010000000000000000112233445566",
                std::uint16_t(ownIdentifiers ? 0x9000 : 0x9403)}});
}

// Every test runs once per family, and the test name ends in the family's name.
INSTANTIATE_TEST_SUITE_P(Families, PurseTest,
                         ::testing::Values(sim::CardFamily::Watchdata, sim::CardFamily::Mingwah,
                                           sim::CardFamily::Cret11, sim::CardFamily::Cret12,
                                           sim::CardFamily::Tecsun0081),
                         [](const auto& info) {
                             return std::string(sim::CardFamilies::Name(info.param));
                         });

}  // namespace
