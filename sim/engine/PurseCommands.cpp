/*
 * Runs the user-card purse commands on the current directory's purse file. INITIALIZE checks the
 * request, finds the purse and its keys, draws a card random and parks a PurseTransaction in the
 * session's Purse() slot. CREDIT or DEBIT then takes it out, checks the terminal's MAC against it,
 * rewrites balance and counter in place and answers the TAC. That slot is all the two commands
 * share. So a completion needs its INITIALIZE first and, once past its header and length checks,
 * uses the transaction up whatever its outcome.
 */
#include "PurseCommands.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "ElementaryFiles.h"
#include "SecureMessaging.h"
#include "crypto/Des.h"

namespace sim {

namespace {

constexpr std::uint8_t kGetBalance = 0x5C;
constexpr std::uint8_t kInitialize = 0x50;
constexpr std::uint8_t kCredit = 0x52;
constexpr std::uint8_t kDebit = 0x54;
constexpr std::uint8_t kForLoad = 0x00;
constexpr std::uint8_t kForPurchase = 0x01;
constexpr std::uint8_t kPurse = 0x02;
// Lc each command requires: load set-up 1 key index + 4 amount + 6 terminal = 11; purchase set-up
// 1 + 12 + 6 = 19; credit 7 date and time + 4 MAC = 11; debit 4 serial + 7 + 4 = 15.
constexpr std::size_t kLoadInit = 0x0B;
constexpr std::size_t kPurchaseInit = 0x13;
constexpr std::size_t kCreditData = 0x0B;
constexpr std::size_t kDebitData = 0x0F;
constexpr std::size_t kAmount = 4;
constexpr std::size_t kTerminal = 6;
constexpr std::size_t kDateTime = 7;
constexpr std::size_t kRandom = 4;
constexpr std::size_t kKeyBytes = 16;

// Purse file layout.
constexpr std::size_t kBalanceAt = 0;
constexpr std::size_t kOnlineAt = 4;
constexpr std::size_t kOfflineAt = 6;
constexpr std::size_t kOverdraftAt = 8;

Bytes Slice(const Bytes& data, std::size_t at, std::size_t length)
{
    return Bytes(data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + length));
}

void Append(Bytes& to, const Bytes& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

std::uint32_t Number(const Bytes& data, std::size_t at, std::size_t length)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        value = (value << 8) | data[at + i];
    }
    return value;
}

// Big-endian write of the low length bytes, last byte first, with higher bits dropped: a 2-byte
// counter written as 0xFFFF + 1 would store 00 00, which is why the INITIALIZE handlers refuse a
// counter already at FFFF.
void PutNumber(Bytes& data, std::size_t at, std::size_t length, std::uint32_t value)
{
    for (std::size_t i = length; i-- > 0;) {
        data[at + i] = std::uint8_t(value);
        value >>= 8;
    }
}

// The purse key of a type for the key index of INITIALIZE.
CardKey* PurseKey(CardSession& session, KeyType type, std::optional<std::uint8_t> index)
{
    CardFile* df = session.CurrentDf();
    CardFile* keys = df ? df->KeyFile() : nullptr;
    if (!keys) {
        return nullptr;
    }
    const CardFamily family = session.Image().family;
    const bool ownIdentifiers = family == CardFamily::Mingwah || family == CardFamily::Cret11 ||
                                family == CardFamily::Cret12;
    CardKey* found = index ? keys->FindKey(type, *index) : nullptr;
    // Falls back to the first key of the type when no index is given (the DTK) or, on Mingwah and
    // CRET families, when no key has that identifier; other families get null for an unknown
    // index.
    if (!found && (!index || ownIdentifiers)) {
        for (CardKey& key : keys->keys) {
            if (key.type == type) {
                found = &key;
                break;
            }
        }
    }
    // A key of any size but 16 bytes counts as absent, so the 3DES and TacKey steps that follow
    // get a 16-byte key.
    return found && found->value.size() == kKeyBytes ? found : nullptr;
}

Response GetBalance(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.p1 != 0x00 || apdu.p2 != kPurse) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (!apdu.data.empty() || apdu.le != kAmount) {
        return Response::Status(sw::kWrongLength);
    }
    CardFile* purse = PurseCommands::PurseOf(session.CurrentDf());
    if (!purse) {
        return Response::Status(sw::kFileNotFound);
    }
    return Response::Ok(Slice(purse->data, kBalanceAt, kAmount));
}

Bytes Random()
{
    Bytes random(kRandom);
    if (RAND_bytes(random.data(), int(random.size())) != 1) {
        return {};
    }
    return random;
}

Response InitializeForLoad(CardSession& session, const CommandApdu& apdu, CardFile& purse,
                           CardKey& dlk, CardKey& dtk)
{
    PurseTransaction load;
    load.kind = PurseTransaction::Kind::Load;
    load.amount = Slice(apdu.data, 1, kAmount);
    load.terminal = Slice(apdu.data, 1 + kAmount, kTerminal);
    load.counter = Slice(purse.data, kOnlineAt, 2);
    // The sum is taken in 64 bits so an overflow shows: balance FFFFFF00 plus amount 00000200
    // gives 1000000FF, above FFFFFFFF, and is refused before any MAC1 is issued; a full online
    // counter is refused too, since CREDIT increments it.
    const std::uint64_t after =
        std::uint64_t(Number(purse.data, kBalanceAt, kAmount)) + Number(load.amount, 0, kAmount);
    if (after > 0xFFFFFFFFu || Number(load.counter, 0, 2) == 0xFFFF) {
        return Response::Status(sw::kConditionsNotSatisfied);
    }
    load.random = Random();
    // Random 4 + counter 2 + 80 00 makes exactly one 8-byte block for the 3DES under the DLK,
    // giving the session key.
    Bytes process = load.random;
    Append(process, load.counter);
    Append(process, {0x80, 0x00});
    load.sessionKey = crypto::Des::Encrypt(dlk.value, process);
    if (load.random.empty() || load.sessionKey.size() != 8) {
        return Response::Status(sw::kMemoryFailure);
    }
    load.tacKey = SecureMessaging::TacKey(dtk.value);
    const Bytes balance = Slice(purse.data, kBalanceAt, kAmount);
    Bytes macData = balance;
    Append(macData, load.amount);
    macData.push_back(PurseCommands::kLoadType);
    Append(macData, load.terminal);

    Bytes answer = balance;
    Append(answer, load.counter);
    answer.push_back(dlk.version);
    answer.push_back(dlk.algorithm);
    Append(answer, load.random);
    Append(answer, SecureMessaging::Mac(load.sessionKey, macData));
    // Stored only after every check has passed, replacing the slot Initialize cleared.
    session.Purse() = std::move(load);
    return Response::Ok(std::move(answer));
}

Response InitializeForPurchase(CardSession& session, const CommandApdu& apdu, CardFile& purse,
                               CardKey& dpk, CardKey& dtk)
{
    PurseTransaction purchase;
    purchase.kind = PurseTransaction::Kind::Purchase;
    purchase.amount = Slice(apdu.data, 1, 3 * kAmount);
    purchase.terminal = Slice(apdu.data, 1 + 3 * kAmount, kTerminal);
    purchase.counter = Slice(purse.data, kOfflineAt, 2);
    if (Number(purchase.counter, 0, 2) == 0xFFFF) {
        return Response::Status(sw::kConditionsNotSatisfied);
    }
    purchase.random = Random();
    if (purchase.random.empty()) {
        return Response::Status(sw::kMemoryFailure);
    }
    // The DPK itself is kept rather than a session key, because SESPK needs the terminal serial
    // that only DEBIT brings.
    purchase.purseKey = dpk.value;
    purchase.tacKey = SecureMessaging::TacKey(dtk.value);

    Bytes answer = Slice(purse.data, kBalanceAt, kAmount);
    Append(answer, Slice(purse.data, kOverdraftAt, 3));
    answer.push_back(dpk.version);
    answer.push_back(dpk.algorithm);
    Append(answer, Bytes(5, 0x00));
    Append(answer, purchase.counter);
    Append(answer, Bytes(2, 0x00));
    Append(answer, purchase.random);
    session.Purse() = std::move(purchase);
    return Response::Ok(std::move(answer));
}

Response Initialize(CardSession& session, const CommandApdu& apdu)
{
    if ((apdu.p1 != kForLoad && apdu.p1 != kForPurchase) || apdu.p2 != kPurse) {
        return Response::Status(sw::kWrongP1P2);
    }
    const bool load = apdu.p1 == kForLoad;
    if (apdu.data.size() != (load ? kLoadInit : kPurchaseInit)) {
        return Response::Status(sw::kWrongLength);
    }
    // Cleared once header and length pass, so a later refusal (no purse, unknown key, full
    // counter) also leaves nothing pending.
    session.Purse().Clear();
    CardFile* purse = PurseCommands::PurseOf(session.CurrentDf());
    if (!purse) {
        return Response::Status(sw::kFileNotFound);
    }
    CardKey* key = PurseKey(session, load ? KeyType::Dlk : KeyType::Dpk, apdu.data[0]);
    CardKey* dtk = PurseKey(session, KeyType::Dtk, std::nullopt);
    if (!key || !dtk) {
        return Response::Status(sw::kKeyIndexUnknown);
    }
    return load ? InitializeForLoad(session, apdu, *purse, *key, *dtk)
                : InitializeForPurchase(session, apdu, *purse, *key, *dtk);
}

// The transaction a completion finishes, taken out of the session (one
// attempt each); Kind::None when the card has none of that kind.
PurseTransaction Take(CardSession& session, PurseTransaction::Kind kind)
{
    // The slot is emptied before the kind is compared, so a completion of the wrong kind also
    // drops the pending one: CREDIT after INITIALIZE FOR PURCHASE answers 9406, and a DEBIT after
    // that answers 9406 too. Clear gives the moved-from slot a defined empty state.
    PurseTransaction taken = std::move(session.Purse());
    session.Purse().Clear();
    if (taken.kind != kind) {
        taken.Clear();
    }
    return taken;
}

Response CreditForLoad(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.P1P2() != 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (apdu.data.size() != kCreditData) {
        return Response::Status(sw::kWrongLength);
    }
    const PurseTransaction load = Take(session, PurseTransaction::Kind::Load);
    if (load.kind == PurseTransaction::Kind::None) {
        return Response::Status(sw::kMacUnavailable);
    }
    const Bytes dateTime = Slice(apdu.data, 0, kDateTime);
    Bytes covered = load.amount;
    covered.push_back(PurseCommands::kLoadType);
    Append(covered, load.terminal);
    Append(covered, dateTime);
    // A wrong MAC2 answers 9302 with the purse untouched; the transaction is already gone, so the
    // terminal must start again with INITIALIZE.
    if (!SecureMessaging::SameSecret(SecureMessaging::Mac(load.sessionKey, covered),
                                  Slice(apdu.data, kDateTime, 4))) {
        return Response::Status(sw::kPurseMacWrong);
    }
    // The purse is found again and its balance reread rather than trusting what INITIALIZE saw,
    // and the overflow is checked once more on that balance.
    CardFile* purse = PurseCommands::PurseOf(session.CurrentDf());
    if (!purse) {
        return Response::Status(sw::kFileNotFound);
    }
    const std::uint64_t after =
        std::uint64_t(Number(purse->data, kBalanceAt, kAmount)) + Number(load.amount, 0, kAmount);
    if (after > 0xFFFFFFFFu) {
        return Response::Status(sw::kConditionsNotSatisfied);
    }
    // TAC data: the new balance, the online counter before its increment, then amount || 31 ||
    // terminal || date and time; it is computed before the purse is written.
    Bytes tacData(kAmount);
    PutNumber(tacData, 0, kAmount, std::uint32_t(after));
    Append(tacData, load.counter);
    Append(tacData, covered);
    const Bytes tac = SecureMessaging::Mac(load.tacKey, tacData);

    PutNumber(purse->data, kBalanceAt, kAmount, std::uint32_t(after));
    PutNumber(purse->data, kOnlineAt, 2, Number(load.counter, 0, 2) + 1);
    session.MarkChanged();
    return Response::Ok(tac);
}

// The purchase's session key under the purse key, which is wiped once it
// has served.
Bytes PurchaseSessionKey(PurseTransaction& purchase, const Bytes& serial)
{
    // purchase is the local copy already taken out of the session, and its DPK is wiped right
    // after this derivation, whether it succeeded or not.
    const Bytes sessionKey = SecureMessaging::PurchaseSessionKey(
        purchase.purseKey, purchase.random, purchase.counter, serial);
    OPENSSL_cleanse(purchase.purseKey.data(), purchase.purseKey.size());
    return sessionKey;
}

// Whether the PSAM's MAC1 is right.
bool Mac1Matches(const PurseTransaction& purchase, const Bytes& sessionKey, const Bytes& dateTime,
                 const Bytes& mac1)
{
    const Bytes mac1Data = SecureMessaging::Mac1Data(purchase.amount, PurseCommands::kPurchaseType,
                                                     purchase.terminal, dateTime);
    return SecureMessaging::SameSecret(SecureMessaging::Mac(sessionKey, mac1Data), mac1);
}

// The answer to DEBIT: the TAC over the amounts, type, terminal, serial,
// date and time, then MAC2 over the amount.
Bytes DebitAnswer(const PurseTransaction& purchase, const Bytes& sessionKey, const Bytes& serial,
                  const Bytes& dateTime)
{
    // The answer is 8 bytes: the TAC under the DTK's XORed halves, then MAC2 under SESPK over the
    // first 4 amount bytes, which are amount 1.
    Bytes tacData = purchase.amount;
    tacData.push_back(PurseCommands::kPurchaseType);
    Append(tacData, purchase.terminal);
    Append(tacData, serial);
    Append(tacData, dateTime);
    Bytes answer = SecureMessaging::Mac(purchase.tacKey, tacData);
    Append(answer, SecureMessaging::Mac(sessionKey, Slice(purchase.amount, 0, kAmount)));
    return answer;
}

Response DebitForPurchase(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.p1 != kForPurchase || apdu.p2 != 0x00) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (apdu.data.size() != kDebitData) {
        return Response::Status(sw::kWrongLength);
    }
    PurseTransaction purchase = Take(session, PurseTransaction::Kind::Purchase);
    if (purchase.kind == PurseTransaction::Kind::None) {
        return Response::Status(sw::kMacUnavailable);
    }
    // Data: terminal serial in bytes 0 to 3, date and time in 4 to 10, MAC1 in 11 to 14.
    const Bytes serial = Slice(apdu.data, 0, 4);
    const Bytes dateTime = Slice(apdu.data, 4, kDateTime);
    const Bytes sessionKey = PurchaseSessionKey(purchase, serial);
    if (sessionKey.size() != 8) {
        return Response::Status(sw::kMemoryFailure);
    }
    if (!Mac1Matches(purchase, sessionKey, dateTime, Slice(apdu.data, 4 + kDateTime, 4))) {
        return Response::Status(sw::kPurseMacWrong);
    }
    CardFile* purse = PurseCommands::PurseOf(session.CurrentDf());
    if (!purse) {
        return Response::Status(sw::kFileNotFound);
    }
    // Only amount 1 is debited, and only up to the balance: balance 100 with amount 150 answers
    // 9401 and leaves the purse as it was, and since amount never exceeds balance past this point,
    // the subtraction below cannot wrap.
    const std::uint32_t balance = Number(purse->data, kBalanceAt, kAmount);
    const std::uint32_t amount = Number(purchase.amount, 0, kAmount);
    if (amount > balance) {
        return Response::Status(sw::kBalanceShort);
    }
    Bytes answer = DebitAnswer(purchase, sessionKey, serial, dateTime);

    PutNumber(purse->data, kBalanceAt, kAmount, balance - amount);
    PutNumber(purse->data, kOfflineAt, 2, Number(purchase.counter, 0, 2) + 1);
    session.MarkChanged();
    return Response::Ok(std::move(answer));
}

}  // namespace

// The purse is told apart from other binary children of the same size by an update access of
// Never; the first match in child order wins.
CardFile* PurseCommands::PurseOf(CardFile* df)
{
    if (!df) {
        return nullptr;
    }
    for (const auto& child : df->Children()) {
        if (child->Kind() == FileKind::Binary &&
            child->data.size() == ElementaryFiles::kPurseBytes &&
            child->updateAccess.Value() == AccessCondition::kNever) {
            return child.get();
        }
    }
    return nullptr;
}

void PurseCommands::AddTo(CommandTable& table)
{
    table.Add(0x80, kGetBalance, GetBalance);
    table.Add(0x80, kInitialize, Initialize);
    table.Add(0x80, kCredit, CreditForLoad);
    table.Add(0x80, kDebit, DebitForPurchase);
}

}  // namespace sim
