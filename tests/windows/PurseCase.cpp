// The purse flow on Windows: a blank Watchdata card and a PSAM in the
// simulated port COM1 (card images made beforehand with sicard-sim.exe), the
// card's keys from the simulated "三零所" machine, issuance, a load and two
// purchases; every TAC is recomputed here from the card's TAC key.
#include <cstdlib>
#include <string>

#include "CardDll.h"
#include "Cases.h"
#include "Checks.h"
#include "Watchdata.h"
#include "text/HexText.h"

namespace {

// Written onto the blank card by InsertMKey together with kMasterKey during issuance.
constexpr const char* kFactoryKey = "515A5654524B4D57504C48786E644753";
constexpr const char* kMasterKey = "11223344556677888877665544332211";
// Passed both to GetKeyFromSM and to every AccountLoad and Consume call.
constexpr const char* kDivData = "0000000000000001";
constexpr const char* kTerminal = "112233445566";
// These times also enter the TAC data that PurseCase rebuilds, so changing one changes the
// expected TAC.
constexpr const char* kLoadTime = "20261212101500";
constexpr const char* kPurchaseTime = "20261212113000";

// The TAC key of a card: the two halves of its DTK XORed.
Bytes TacKey(const std::string& dtkHex)
{
    // The DTK hex must hold at least 16 bytes; byte i is XORed with byte 8+i, so 0x11 and 0x88
    // give 0x99.
    const Bytes dtk = HexText::ToBytes(dtkHex).value();
    Bytes key(8);
    for (int i = 0; i < 8; ++i)
        key[i] = dtk[i] ^ dtk[8 + i];
    return key;
}

// The first four bytes of the DES MAC over `dataHex` under the TAC key.
std::string Tac(const Watchdata& wd, const std::string& dtk, const std::string& dataHex)
{
    // The IV is eight zero bytes and the folded key is 8 bytes, so Mac uses SingleMAC; a failed
    // MAC comes back empty and yields "", which then fails the comparison.
    const Bytes mac = wd.Mac(TacKey(dtk), Bytes(8), HexText::ToBytes(dataHex).value());
    return mac.size() == 8 ? HexText::FromBytes(mac.data(), 4) : "";
}

// Wraps the card DLL's exports, looking each one up by name at every call; terminal, counter and
// balance are output buffers that AccountLoad and Consume fill and the case reads after each call.
class Counter {
public:
    explicit Counter(const CardDll& dll) : dll_(dll) {}

    // The && chain stops at the first step that does not return 1, leaving the rest undone; after
    // creating DF01 again the card is reset and DF01 selected, so the load and purchases that
    // follow act on it.
    bool Issue(const char* dpk, const char* dtk, const char* dlk)
    {
        unsigned char atrLength = 0;
        unsigned char atr[64] = {};
        const Bytes factory = HexText::ToBytes(kFactoryKey).value();
        const Bytes master = HexText::ToBytes(kMasterKey).value();
        const auto createDf = Fn<decltype(&::CreateDF)>("CreateDF");
        const auto loadKey = Fn<decltype(&::LoadKey)>("LoadKey");
        return Fn<decltype(&::OpenPort)>("OpenPort")() == 1 &&
               Fn<decltype(&::ReaderReset)>("ReaderReset")(&atrLength, atr) == 1 &&
               Fn<decltype(&::InsertMKey)>("InsertMKey")(factory.data(), master.data()) == 1 &&
               createDf(2, nullptr, "DF01", "D15600000501", 0x0400) == 1 &&
               Fn<decltype(&::CreateEF)>("CreateEF")(nullptr, "0000", "KEY", "0008", 0, nullptr,
                                                     0, 0, nullptr) == 1 &&
               loadKey(16, "DTK", "01", 1, 0, dtk, 1, nullptr) == 1 &&
               loadKey(16, "DPK", "01", 1, 0, dpk, 1, nullptr) == 1 &&
               loadKey(16, "DLK", "01", 1, 0, dlk, 1, nullptr) == 1 &&
               Fn<decltype(&::CreateED)>("CreateED")() == 1 &&
               createDf(12, nullptr, "DF01", "D15600000501", 0x0400) == 1 &&
               Fn<decltype(&::ReaderReset)>("ReaderReset")(&atrLength, atr) == 1 &&
               Fn<decltype(&::SelectPath)>("SelectPath")("DF01") == 1;
    }

    // The amount is hex text ("3E8" is 1000); terminal, counter, balance and the 8-character TAC
    // are filled in by the call.
    int Load(const char* amount, char* tac)
    {
        return Fn<decltype(&::AccountLoad)>("AccountLoad")("01", "000A", amount, kLoadTime,
                                                           kDivData, terminal, counter, balance,
                                                           tac);
    }
    // tacMac takes at least 16 characters, of which the case compares the first 8 as the TAC;
    // counter and balance come back as they were before the purchase.
    int Purchase(const char* amount, char* tacMac)
    {
        return Fn<decltype(&::Consume)>("Consume")("01", amount, "0", "0", kPurchaseTime,
                                                   kDivData, terminal, counter, balance, tacMac);
    }
    std::string Balance()
    {
        char value[9] = {};
        // Eight hex digits plus the NUL.
        Checks::Equal(Fn<decltype(&::GetBalance)>("GetBalance")("02", value), 1, "GetBalance");
        return value;
    }

    // Each size leaves room for a NUL: 12 digits of terminal, 4 of counter, 8 of balance.
    char terminal[13] = {};
    char counter[5] = {};
    char balance[9] = {};

private:
    // Casts the export looked up by name to the type of the matching declaration.
    template <typename F>
    F Fn(const char* name) const { return dll_.Get<F>(name); }
    // Held by reference, so a Counter must not outlive the CardDll it was given.
    const CardDll& dll_;
};

}  // namespace

void PurseCase(int smPort)
{
    CardDll dll;
    const Watchdata wd;
    if (!Checks::That(dll.Module() != nullptr && wd.Loaded(), "the libraries load"))
        return;
    // Messages raised by the DLL collect in dll.messages; they are appended to each check's label,
    // and the list must be empty at the end.
    dll.RecordMessages(TOLVAR_ANSWER_OK);

    // smPort comes from the command line, so the case needs the simulator listening on it.
    if (!Checks::Equal(dll.Get<decltype(&::ConnectToHostByParm)>("ConnectToHostByParm")(
                           "127.0.0.1", smPort, 1, 2),
                       1, "ConnectToHostByParm to sicard-smsim " + Joined(dll.messages)))
        return;
    // Room for 32 hex digits of a 16-byte key plus the NUL.
    char dpk[40] = {};
    char dtk[40] = {};
    char dlk[40] = {};
    const auto getKey = dll.Get<decltype(&::GetKeyFromSM)>("GetKeyFromSM");
    // A failure here is only recorded; issuance still runs and then fails on the empty keys.
    Checks::That(getKey("2", "0002", kDivData, nullptr, dpk) == 1 &&
                     getKey("2", "0003", kDivData, nullptr, dtk) == 1 &&
                     getKey("2", "000A", kDivData, nullptr, dlk) == 1,
                 "purse keys from the machine " + Joined(dll.messages));

    Counter counter(dll);
    if (!Checks::That(counter.Issue(dpk, dtk, dlk), "the blank card is issued " + Joined(dll.messages)))
        return;

    // Eight hex digits plus the NUL.
    char tac[9] = {};
    Checks::Equal(counter.Load("3E8", tac), 1, "load of 1000 " + Joined(dll.messages));
    Checks::Equal(counter.terminal, kTerminal, "terminal number from the PSAM");
    Checks::Equal(counter.balance, "00000000", "balance before the load");
    // The MAC input is all hex: amount 000003E8 (1000), 0000, 000003E8, transaction type 31, the
    // terminal and the load time.
    Checks::Equal(tac, Tac(wd, dtk, std::string("000003E8") + "0000" + "000003E8" + "31" +
                                       kTerminal + kLoadTime),
                  "TAC of the load");

    // Second row: 0x3E8 - 0x64 = 0x384, that is 1000 - 100 = 900, with the counter at 0001 after
    // the first purchase.
    const struct {
        const char* amount;
        const char* counterBefore;
        const char* balanceBefore;
        const char* psamSerial;
    } purchases[] = {{"64", "0000", "000003E8", "00000001"}, {"C8", "0001", "00000384", "00000002"}};
    for (const auto& p : purchases) {
        char tacMac[17] = {};
        const std::string what = std::string("purchase of ") + p.amount;
        Checks::Equal(counter.Purchase(p.amount, tacMac), 1, what + " " + Joined(dll.messages));
        Checks::Equal(counter.counter, p.counterBefore, what + ": counter");
        Checks::Equal(counter.balance, p.balanceBefore, what + ": balance before");
        // Left-pads the amount to eight digits: "C8" gets six zeros and becomes "000000C8".
        const std::string amount = std::string(8 - std::string(p.amount).size(), '0') + p.amount;
        // Only the first 8 of the 16 characters are the TAC compared here.
        Checks::Equal(std::string(tacMac, 8),
                      Tac(wd, dtk, amount + "00000000" + "00000000" + "32" + kTerminal +
                                       p.psamSerial + kPurchaseTime),
                      what + ": TAC");
    }
    // 1000 - 100 - 200 = 700.
    Checks::Equal(counter.Balance(), "000002BC", "balance after two purchases");
    Checks::Equal(Joined(dll.messages), "", "no message on the way");
    // The port is closed before the link to the machine.
    dll.Get<decltype(&::ClosePort)>("ClosePort")();
    dll.Get<decltype(&::CloseConnect)>("CloseConnect")();
}
