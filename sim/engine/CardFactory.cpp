/*
 * Create derives the serial number and answer to reset and checks the options against the family.
 * It then builds a memory area, a PSAM file tree or a user-card tree in the chosen layout. The
 * helpers Directory, BinaryFile, RecordFile, KeyFile and Pin make CardFile nodes with their access
 * conditions. The layout functions hang these nodes under a new MF and hand the tree to Create,
 * which stores it in the image. Each inconsistency found here throws ImageError, so no partly
 * built image is returned.
 */
#include "CardFactory.h"

#include <algorithm>
#include <cctype>

#include "ImageError.h"
#include "CretCommands.h"
#include "ElementaryFiles.h"

namespace sim {

namespace {

// DF names: "1PAY.SYS.DDF01" for the MF, the PSAM's purse application and
// the sample user card's application.
const Bytes kMfName{'1', 'P', 'A', 'Y', '.', 'S', 'Y', 'S', '.', 'D', 'D', 'F', '0', '1'};
const Bytes kPsamApplication{0xD1, 0x56, 0x00, 0x00, 0x05, 0x90};
const Bytes kSampleApplication{0xD1, 0x56, 0x00, 0x00, 0x05, 0x01};
const Bytes kDefaultTerminal{0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
const Bytes kDefaultCode{0xFF, 0xFF};
// The key a Watchdata card comes with: 16 ASCII characters.
const std::string_view kWatchdataKey = "QZVTRKMWPLHxndGS";
// By AccessCondition's rule, F2 holds at security states 2 to 15. That range includes the state 2
// that the purse keys' nextState names.
constexpr std::uint8_t kAfterAuthentication = 0xF2;

std::unique_ptr<CardFile> Directory(FileKind kind, std::uint16_t id, Bytes name = {})
{
    auto df = std::make_unique<CardFile>(kind, id);
    df->dfName = std::move(name);
    return df;
}

std::unique_ptr<CardFile> BinaryFile(std::uint16_t id, Bytes data, std::uint8_t read,
                                     std::uint8_t update)
{
    auto ef = std::make_unique<CardFile>(FileKind::Binary, id);
    // An SFI is set only when no bit above the low five is set, that is for identifiers below
    // 0x20. For example, 0x0015 gets SFI 0x15 and 0xEF01 gets 0.
    ef->sfi = (id & 0xFFE0) == 0 ? std::uint8_t(id) : 0;
    ef->data = std::move(data);
    ef->readAccess = AccessCondition(read);
    ef->updateAccess = AccessCondition(update);
    return ef;
}

std::unique_ptr<CardFile> RecordFile(FileKind kind, std::uint16_t id, std::size_t count,
                                     std::size_t size, std::uint8_t read, std::uint8_t update)
{
    auto ef = std::make_unique<CardFile>(kind, id);
    // Same SFI rule as BinaryFile.
    ef->sfi = (id & 0xFFE0) == 0 ? std::uint8_t(id) : 0;
    ef->recordCount = count;
    ef->recordSize = size;
    ef->readAccess = AccessCondition(read);
    ef->updateAccess = AccessCondition(update);
    // Only linear-fixed files get their records here: count records of size zero bytes each, for
    // example 3 × 10 bytes in the sample. Cyclic and variable files get no preassigned records.
    if (kind == FileKind::LinearFixed) {
        ef->records.assign(count, Bytes(size, 0x00));
    }
    return ef;
}

// Every key file has identifier 0000 and is never readable, since in EF the lower bound F exceeds
// the upper bound E. It is freely updatable (F0). The capacity is stored beside the given keys.
std::unique_ptr<CardFile> KeyFile(std::size_t capacity, std::vector<CardKey> keys = {})
{
    auto file = std::make_unique<CardFile>(FileKind::Keys, 0x0000);
    file->keyCapacity = capacity;
    file->keys = std::move(keys);
    file->readAccess = AccessCondition(AccessCondition::kNever);
    file->updateAccess = AccessCondition(AccessCondition::kFree);
    return file;
}

CardKey Pin(std::uint8_t id, Bytes value, std::uint8_t nextState)
{
    CardKey pin;
    pin.type = KeyType::Pin;
    pin.id = id;
    // Usage and change are both F0, so the PIN can be used and changed at any security state.
    pin.usage = AccessCondition(AccessCondition::kFree);
    pin.change = AccessCondition(AccessCondition::kFree);
    pin.nextState = nextState;
    pin.value = std::move(value);
    return pin;
}

// A small issued layout: a PIN in the MF, free and PIN-protected files of
// every record kind in one application.
std::unique_ptr<CardFile> SampleLayout()
{
    auto mf = Directory(FileKind::Mf, 0x3F00, kMfName);
    // The MF's PIN has nextState 1. The F1 update conditions below hold at states 1 to 15, and
    // file 0017's F2 conditions hold only at 2 to 15, which matches the DF PIN's nextState of 2.
    mf->Add(KeyFile(8, {Pin(0x00, {0x12, 0x34, 0x56}, 1)}));
    mf->Add(BinaryFile(0x0005, Bytes(16, 0x00), 0xF0, 0xF1));
    CardFile& df = mf->Add(Directory(FileKind::Df, 0xDF01, kSampleApplication));
    df.Add(KeyFile(8, {Pin(0x01, {0x11, 0x22}, 2)}));
    df.Add(BinaryFile(0x0015, Bytes(30, 0x00), 0xF0, 0xF1));
    df.Add(BinaryFile(0x0017, Bytes(8, 0x00), 0xF2, 0xF2));
    df.Add(RecordFile(FileKind::LinearFixed, 0x0016, 3, 10, 0xF0, 0xF1));
    df.Add(RecordFile(FileKind::Cyclic, 0x0018, 5, 23, 0xF0, 0xF0));
    df.Add(RecordFile(FileKind::Variable, 0x0019, 4, 32, 0xF0, 0xF0));
    return mf;
}

std::unique_ptr<CardFile> PsamLayout(const Bytes& terminal, const std::vector<CardKey>& keys)
{
    auto mf = Directory(FileKind::Mf, 0x3F00, kMfName);
    mf->Add(KeyFile(8));
    // The terminal-number file is readable freely and never updatable through its access
    // condition. A caller's terminal number of 6 bytes is stored as given.
    mf->Add(BinaryFile(0x0016, terminal, 0xF0, AccessCondition::kNever));
    CardFile& df = mf->Add(Directory(FileKind::Df, 0xDF01, kPsamApplication));
    std::vector<CardKey> masters;
    for (const CardKey& given : keys) {
        // Each key is validated and then rebuilt: only its type, identifier and value are taken.
        // Usage becomes free, change becomes never, and maxTries and triesLeft become 0.
        if (given.type == KeyType::Pin || given.value.size() != 16) {
            throw ImageError("a PSAM key is a 16-byte key, not a PIN");
        }
        CardKey key;
        key.type = given.type;
        key.id = given.id;
        key.usage = AccessCondition(AccessCondition::kFree);
        key.change = AccessCondition(AccessCondition::kNever);
        key.maxTries = 0;
        key.triesLeft = 0;
        key.value = given.value;
        masters.push_back(std::move(key));
    }
    // The count is checked only after every key has been validated, so a malformed key is reported
    // before too many keys. The limit of 32 equals the capacity of the key file built next.
    if (masters.size() > 32) {
        throw ImageError("the PSAM holds at most 32 keys");
    }
    df.Add(KeyFile(32, std::move(masters)));
    // The terminal transaction serial, counted by the purchase MACs.
    df.Add(BinaryFile(0x0017, Bytes(4, 0x00), 0xF0, AccessCondition::kNever));
    return mf;
}

// An issued purse application DF01: its keys (identifier 01, free to use,
// replaced after an authentication), PIN 00, the purse EF01 and the basic
// data file 0015.
std::unique_ptr<CardFile> PurseLayout(const NewCardOptions& options)
{
    auto mf = Directory(FileKind::Mf, 0x3F00, kMfName);
    mf->Add(KeyFile(8));
    CardFile& df = mf->Add(Directory(FileKind::Df, 0xDF01, kSampleApplication));
    std::vector<CardKey> keys;
    for (const CardKey& given : options.applicationKeys) {
        if (given.type == KeyType::Pin || given.value.size() != 16) {
            throw ImageError("an application key is a 16-byte key; give the PIN on its own");
        }
        CardKey key;
        key.type = given.type;
        // Every application key gets identifier 01, whatever identifier was given. Replacing it
        // needs F2, that is state 2 or above.
        key.id = 0x01;
        key.usage = AccessCondition(AccessCondition::kFree);
        key.change = AccessCondition(kAfterAuthentication);
        key.nextState = 2;
        key.value = given.value;
        keys.push_back(std::move(key));
    }
    // An empty PIN falls back to 12 34 56. Since an empty PIN is replaced and anything over 6
    // bytes is refused, the stored PIN always has 1 to 6 bytes.
    const Bytes pin = options.pin.empty() ? Bytes{0x12, 0x34, 0x56} : options.pin;
    if (pin.size() > 6) {
        throw ImageError("a PIN has 1 to 6 bytes");
    }
    keys.push_back(Pin(0x00, pin, 1));
    df.Add(KeyFile(16, std::move(keys)));
    auto purse = ElementaryFiles::Purse(0xEF01);
    // The balance goes big-endian into the purse's first four data bytes. For example, 1000 =
    // 0x000003E8 is written as 00 00 03 E8.
    for (std::size_t i = 0; i < 4; ++i) {
        purse->data[i] = std::uint8_t(options.balance >> (8 * (3 - i)));
    }
    df.Add(std::move(purse));
    df.Add(BinaryFile(0x0015, Bytes(30, 0x00), 0xF0, 0xF1));
    return mf;
}

void MakeMemoryCard(const NewCardOptions& options, CardImage& image)
{
    // The size may be 1 to 0x10000, the contents must fit in it, and the code must be empty or
    // exactly 2 bytes.
    if (options.memorySize < 1 || options.memorySize > 0x10000) {
        throw ImageError("memory size must lie between 1 and 65536 bytes");
    }
    if (options.memory.size() > options.memorySize) {
        throw ImageError("memory contents of " + std::to_string(options.memory.size()) +
                         " bytes do not fit " + std::to_string(options.memorySize) + " bytes");
    }
    if (!options.code.empty() && options.code.size() != 2) {
        throw ImageError("the security code has 2 bytes (4 hex digits)");
    }
    // The memory is filled with FF first, then the contents are copied from address 0. For
    // example, 3 bytes of contents in a 16-byte memory leave addresses 3 to 15 at FF.
    image.memory.data.assign(options.memorySize, 0xFF);
    std::copy(options.memory.begin(), options.memory.end(), image.memory.data.begin());
    // An empty code takes kDefaultCode, and the retry counter starts at MemoryArea::kMaxTries.
    image.memory.code = options.code.empty() ? kDefaultCode : options.code;
    image.memory.triesLeft = MemoryArea::kMaxTries;
}

// A Watchdata card's MF exists from the factory: files may be created in
// it freely, and it is erased after an external authentication.
std::unique_ptr<CardFile> WatchdataMf()
{
    auto mf = Directory(FileKind::Mf, 0x3F00, kMfName);
    // Creating files in this MF is free, erasing it needs state 2 or above (F2), and its space is
    // fixed at kWatchdataMfSpace.
    mf->createAccess = AccessCondition(AccessCondition::kFree);
    mf->eraseAccess = AccessCondition(kAfterAuthentication);
    mf->space = CardFactory::kWatchdataMfSpace;
    return mf;
}

// The serial number in capitals, the family's default when none is given;
// a memory card has none.
std::string SerialFor(const NewCardOptions& options)
{
    // A memory card refuses a serial and gets an empty one; DefaultAtr does not use the serial for
    // that family.
    if (options.family == CardFamily::Memory) {
        if (!options.serial.empty()) {
            throw ImageError("a memory card has no serial number");
        }
        return {};
    }
    std::string serial = options.serial.empty()
                             ? std::string(CardFamilies::DefaultSerial(options.family))
                             : options.serial;
    // Each character is uppercased, so "00000000abcd" is stored as "00000000ABCD". The hex check
    // itself happens later, in DefaultAtr.
    for (char& c : serial) {
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return serial;
}

// The answer to reset as given, or the family's, which carries the serial.
Bytes AtrFor(const NewCardOptions& options, const std::string& serial)
{
    if (options.atr) {
        // A given answer to reset is only length-checked (1 to 33 bytes), and neither the serial
        // nor the family markers are checked in it.
        if (options.atr->empty() || options.atr->size() > 33) {
            throw ImageError("an answer to reset has 1 to 33 bytes");
        }
        return *options.atr;
    }
    auto atr = CardFamilies::DefaultAtr(options.family, serial);
    // DefaultAtr fails when the serial is not 12 hex digits, or when appending it changes what
    // CardFamilies::Read finds in the answer to reset.
    if (!atr) {
        throw ImageError("the serial number \"" + serial +
                         "\" must be 12 hex digits that keep the " +
                         std::string(CardFamilies::Name(options.family)) +
                         " card's answer-to-reset markers unambiguous");
    }
    return *atr;
}

bool HasMemoryOptions(const NewCardOptions& options)
{
    return !options.memory.empty() || !options.code.empty();
}

void CheckMemoryCardOptions(const NewCardOptions& options)
{
    if (!options.initialKey.empty()) {
        throw ImageError("a memory card has no initial key");
    }
    if (!options.terminal.empty()) {
        throw ImageError("a memory card has no terminal number");
    }
    if (!options.psamKeys.empty() || !options.applicationKeys.empty() || !options.pin.empty()) {
        throw ImageError("a memory card has no keys or PIN");
    }
}

void CheckPsamOptions(const NewCardOptions& options)
{
    if (!options.initialKey.empty()) {
        throw ImageError("the PSAM has no initial key");
    }
    if (HasMemoryOptions(options)) {
        throw ImageError("memory contents and security codes belong to memory cards");
    }
    if (!options.terminal.empty() && options.terminal.size() != 6) {
        throw ImageError("the terminal number has 6 bytes (12 hex digits)");
    }
    if (!options.applicationKeys.empty() || !options.pin.empty()) {
        throw ImageError("application keys and PINs belong to user cards");
    }
}

void CheckUserCardOptions(const NewCardOptions& options)
{
    // Nonzero fields that belong to PSAMs or memory cards are refused first. A nonzero balance
    // counts as a purse option just like keys or a PIN.
    if (!options.terminal.empty() || HasMemoryOptions(options) || !options.psamKeys.empty()) {
        throw ImageError("terminal numbers, PSAM keys, memory contents and security codes "
                         "belong to PSAMs and memory cards, not to " +
                         std::string(CardFamilies::Name(options.family)) + " cards");
    }
    const bool purseOptions =
        !options.applicationKeys.empty() || !options.pin.empty() || options.balance != 0;
    if (purseOptions && options.layout != "purse") {
        throw ImageError("application keys, a PIN and a balance need the purse layout");
    }
    if (!options.initialKey.empty() && options.initialKey.size() != 16) {
        throw ImageError("an initial key has 16 bytes (32 hex digits)");
    }
}

// A user card's files in the layout the options name; a blank card has
// none, except for a Watchdata card's MF.
std::unique_ptr<CardFile> UserCardLayout(const NewCardOptions& options)
{
    // Layout names are compared exactly. "blank" gives a null MF except for CardFamily::Watchdata,
    // and any name outside the four throws.
    if (options.layout == "blank") {
        return options.family == CardFamily::Watchdata ? WatchdataMf() : nullptr;
    }
    if (options.layout == "mf") {
        return Directory(FileKind::Mf, 0x3F00, kMfName);
    }
    if (options.layout == "sample") {
        return SampleLayout();
    }
    if (options.layout == "purse") {
        return PurseLayout(options);
    }
    throw ImageError("unknown layout \"" + options.layout + "\" (blank, mf, sample or purse)");
}

}  // namespace

Bytes CardFactory::InitialKey(CardFamily family)
{
    // The Watchdata key is the 16 characters of kWatchdataKey as bytes, and the four CRET and
    // TECSUN families share CretCommands::InitialKey. Every other family gets an empty key, and
    // Create then uses the options' key for it.
    switch (family) {
    case CardFamily::Watchdata:
        return Bytes(kWatchdataKey.begin(), kWatchdataKey.end());
    case CardFamily::Cret11:
    case CardFamily::Cret12:
    case CardFamily::Tecsun0081:
    case CardFamily::Tecsun8649:
        return CretCommands::InitialKey();
    default:
        return {};
    }
}

CardImage CardFactory::Create(const NewCardOptions& options)
{
    CardImage image;
    image.family = options.family;
    // The serial and answer to reset are worked out before the family checks. A bad serial or
    // answer to reset is therefore reported before a misplaced option.
    image.serial = SerialFor(options);
    image.atr = AtrFor(options, image.serial);
    switch (options.family) {
    case CardFamily::Memory:
        CheckMemoryCardOptions(options);
        MakeMemoryCard(options, image);
        return image;
    case CardFamily::Psam:
        CheckPsamOptions(options);
        // A PSAM without a terminal number gets kDefaultTerminal. Its image has no initial key.
        image.mf = PsamLayout(options.terminal.empty() ? kDefaultTerminal : options.terminal,
                              options.psamKeys);
        return image;
    default:
        CheckUserCardOptions(options);
        // A non-empty initialKey option replaces the family's key.
        image.initialKey =
            options.initialKey.empty() ? InitialKey(options.family) : options.initialKey;
        image.mf = UserCardLayout(options);
        return image;
    }
}

}  // namespace sim
