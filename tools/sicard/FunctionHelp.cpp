/*
 * Holds a fixed table of help texts for the card functions and prints one of them alongside the
 * export table's argument list. All builds the table once and hands out a reference. Find scans it
 * for an exact name. Print needs both a help entry and an export entry of that name, and lines up
 * each exported argument name and kind with the help's meaning at the same position. The example
 * string follows the function name as a ready sicard call line.
 */
#include "FunctionHelp.h"

#include "ExportTable.h"

namespace {

// Shared meaning of the diversification-data argument, used by AccountLoad, Consume and ReloadPIN
// so the three stay worded alike.
constexpr const char* kDivData = "diversification data of the card, 16 hex digits";

}  // namespace

// Returns the one table, built on the first call; the reference and any pointer into it stay valid
// for the rest of the program, since nothing changes the vector after construction.
const std::vector<FunctionHelp::Entry>& FunctionHelp::All()
{
    // A function-local static is initialised once, on first use, and thread-safely under C++11.
    // Meanings are matched to exported arguments by position, so their count and order must follow
    // the export table: AccountLoad has nine meanings and nine example words, the last four being
    // - placeholders for outputs. Amounts are hex fen, so 3E8 is 1000 fen (10.00 yuan) and
    // Consume's 4E2 is 1250 fen (12.50 yuan). An empty example is allowed and printed as the bare
    // call. Names are in byte order, though Find does not rely on it.
    static const std::vector<Entry> table = {
        {"AccountLoad",
         "load (圈存) an amount into the purse with the process key from the security module; "
         "needs an open connection (ConnectToHostByParm), the purse DF selected and a PSAM for "
         "the terminal number",
         {
             "the card's load-key identifier, e.g. 01",
             "index of the machine's load master key, 4 hex digits, e.g. 000A",
             "amount in fen as hex digits (3E8 = 10.00 yuan)",
             "date and time, 14 digits YYYYMMDDhhmmss",
             kDivData,
             "terminal number read from the PSAM, 12 hex digits",
             "online transaction counter before the load, 4 hex digits",
             "balance before the load, 8 hex digits",
             "TAC of the load, 8 hex digits",
         },
         "01 000A 3E8 20261212101500 0000000000000001 - - - -"},
        {"AllAuth",
         "external authentication with the card's default keys first, then with the key given",
         {
             "the card's external-authentication key, 32 hex digits",
         },
         "00112233445566778899AABBCCDDEEFF"},
        {"AppBlock",
         "block an application of the user card with a MAC the PSAM computes",
         {
             "path of the application, e.g. 3F00\\DF01",
             "PSAM key usage, 2 hex digits; its high nibble is the diversification level",
             "PSAM key index, 2 hex digits",
             "first diversification factor, 16 hex digits",
             "second factor, 16 hex digits",
             "third factor, 16 hex digits",
         },
         "3F00\\DF01 00 01 0000000000000001 0000000000000000 0000000000000000"},
        {"ChangePIN",
         "change the PIN (the security code on a memory card), old PIN first",
         {
             "the current PIN as digits",
             "the new PIN as digits",
         },
         "123456 654321"},
        {"ClearAuth",
         "external authentication with the key given only",
         {
             "the card's external-authentication key, 32 hex digits",
         },
         "00112233445566778899AABBCCDDEEFF"},
        {"ClearCard",
         "erase the card's file system below the MF",
         {},
         ""},
        {"CloseConnect",
         "close the connection to the security module",
         {},
         ""},
        {"ClosePort",
         "close the reader's port",
         {},
         ""},
        {"ConnectToHost",
         "connect to the security module named in the settings file (section SM)",
         {},
         ""},
        {"ConnectToHostByParm",
         "connect to a security module given by address, port and kind",
         {
             "IPv4 address, dotted",
             "TCP port",
             "machine model: 1 \"三零所\", 2 \"五十六所\"",
             "1 front-end host (前置机), 2 encryption machine (加密机)",
         },
         "127.0.0.1 6666 2 2"},
        {"Consume",
         "purchase (消费) from the purse: the PSAM computes MAC1 and checks the card's MAC2; "
         "needs the purse DF selected",
         {
             "the card's purchase-key identifier, e.g. 01",
             "first amount in fen as hex digits",
             "second amount, hex",
             "third amount, hex",
             "date and time, 14 digits YYYYMMDDhhmmss",
             kDivData,
             "terminal number read from the PSAM, 12 hex digits",
             "offline transaction counter before the purchase, 4 hex digits",
             "balance before the purchase, 8 hex digits",
             "the card's TAC followed by its MAC2, 16 hex digits",
         },
         "01 4E2 0 0 20261212113000 0000000000000001 - - - -"},
        {"CreatPubKey",
         "derive a 16-character issuing key from base data and a suffix (no card involved)",
         {
             "base data, at least 16 characters, the first ten decimal digits",
             "suffix of up to 6 characters",
             "the issuing key, 16 characters",
         },
         "1234567890123456 01 -"},
        {"CreateDF",
         "create (or finish) the MF, a DDF or a DF",
         {
             "0 create the MF, 1 a DDF, 2 a DF; 10, 11, 12 finish them",
             "path to select first, or NULL",
             "file identifier, 4 hex digits",
             "DF name (AID) as hex digits",
             "space to reserve in bytes",
         },
         "2 NULL DF01 D15600000501 1024"},
        {"CreateED",
         "create the purse (医保帐户余额文件) in the current DF",
         {},
         ""},
        {"CreateEF",
         "create an elementary file or a key file in the current DF",
         {
             "path to select first, or NULL",
             "file identifier, 4 hex digits (ignored for KEY)",
             "BIN, LIN, CYC, VAR, DIR or KEY",
             "size in hex: bytes (BIN), records and record length (LIN, CYC), number of keys (KEY)",
             "first access condition (read; on Watchdata cards 0 = free, 241 = after the PIN)",
             "card-family option, or NULL",
             "second access condition (update), as option1",
             "short file identifier (0: from the identifier)",
             "access rights as hex digits, or NULL",
         },
         "NULL 0015 BIN 0020 0 NULL 241 0 NULL"},
        {"CreateResetFile",
         "write the reset information into the card's reset file",
         {
             "the 26 characters of reset information (see GetResetInfo)",
         },
         "00902955418693000000001234"},
        {"GetBalance",
         "read the purse balance",
         {
             "purse identifier as the generic builder takes it, e.g. 02",
             "the balance in fen, 8 hex digits",
         },
         "02 -"},
        {"GetKeyFromSM",
         "fetch a diversified key from the security module",
         {
             "1 for an 8-byte key, 2 for a 16-byte key",
             "index of the machine's master key, 4 hex digits",
             "first diversification factor, 16 hex digits",
             "second factor for two levels, or NULL",
             "the key as hex digits",
         },
         "2 0002 0000000000000001 NULL -"},
        {"GetResetInfo",
         "compose the reset information of the card in the reader",
         {
             "serial text, at least 12 characters",
             "the 26 characters of reset information",
         },
         "111111111111 -"},
        {"INUnblock",
         "unblock a blocked PIN (resets the card first)",
         {
             "not used; any number",
         },
         "0"},
        {"InitCard",
         "authenticate with the master key and erase the card",
         {
             "the card's current master key, 32 hex digits",
         },
         "00112233445566778899AABBCCDDEEFF"},
        {"InsertMKey",
         "make a fresh MF with a key file and replace the master key (the reset file gets the "
         "serial 150001234567)",
         {
             "the master key the card holds now, 32 hex digits",
             "the new master key, 32 hex digits",
         },
         "515A5654524B4D57504C48786E644753 00112233445566778899AABBCCDDEEFF"},
        {"LoadKey",
         "load a key or a PIN into the current DF's key file",
         {
             "key length in bytes (16 for keys, the PIN's bytes for a PIN)",
             "key type: EXK PIN PUK STK IRK DSK DTK DPK DLK",
             "key identifier, 2 hex digits",
             "key version (family-specific)",
             "tries allowed for a PIN (family-specific)",
             "the key as hex digits",
             "0 with EXK: the card's master key",
             "the master key, 32 hex digits in and out (- when not needed)",
         },
         "16 DPK 01 1 0 00112233445566778899AABBCCDDEEFF 1 -"},
        {"OpenPort",
         "open the reader's port named in the settings file (section READER)",
         {},
         ""},
        {"PSAM_External_Auth",
         "external authentication of the user card with a key the PSAM diversifies",
         {
             "key identifier on the user card, 2 hex digits",
             "PSAM key usage, 2 hex digits; its high nibble is the diversification level",
             "PSAM key index, 2 hex digits",
             "first diversification factor, 16 hex digits",
             "second factor, 16 hex digits",
             "third factor, 16 hex digits",
             "00, or a byte appended to the command",
         },
         "00 00 01 0000000000000001 0000000000000000 0000000000000000 00"},
        {"PSAM_ReadFile",
         "reset the PSAM and read one of its files",
         {
             "PSAM file path, e.g. 0016",
             "1 binary file, other values record file",
             "offset or record number, hex",
             "number of bytes, hex",
             "the bytes read",
         },
         "0016 1 0000 06 -"},
        {"ReadEF",
         "read the current elementary file",
         {
             "1 binary file, other values record file",
             "offset or record number, hex",
             "number of bytes, hex",
             "the bytes read",
         },
         "1 0000 04 -"},
        {"ReaderReset",
         "reset the card in the reader and choose its driver from the answer to reset",
         {
             "the answer to reset",
         },
         "-"},
        {"ReaderSet",
         "choose the reader model and port in the reader settings dialog",
         {},
         ""},
        {"ReloadPIN",
         "set a new PIN without the old one, encrypted and MACed by the PSAM",
         {
             "the new PIN, 2 to 12 digits",
             kDivData,
         },
         "123456 0000000000000001"},
        {"SICSEA",
         "external authentication with the key given, challenge sent back",
         {
             "key identifier, 2 hex digits",
             "00, or a byte appended to the command",
             "the key, 32 hex digits",
         },
         "00 00 00112233445566778899AABBCCDDEEFF"},
        {"SMTypeSet",
         "choose the security module in the encryption-machine settings dialog",
         {},
         ""},
        {"SelectPath",
         "select a path on the card, components of 4 hex digits separated by \\",
         {
             "path such as 3F00\\DF01\\0015, or MF",
         },
         "3F00\\DF01"},
        {"SetKeyToSM",
         "fetch a new IK from the security module and keep it in the settings file (asks first)",
         {
             "the new IK index (its first character)",
             "the A-card code, 8 characters",
         },
         "1 12345678"},
        {"VeriPIN",
         "present the PIN (the security code on a memory card)",
         {
             "PIN reference, e.g. 00",
             "the PIN as digits",
         },
         "00 123456"},
        {"WriteEF",
         "write to the current elementary file",
         {
             "1 binary file, other values record file",
             "offset or record number, hex",
             "the bytes as hex digits",
         },
         "1 0000 4A4F484E"},
    };
    // Find hands out addresses of elements, which is sound only because this returns a reference
    // to the static rather than a copy.
    return table;
}

// Linear scan comparing the whole name, case-sensitively, with each entry; with a duplicate name
// the first entry wins, and nullptr means the name has no help. "getbalance" finds nothing while
// "GetBalance" finds its entry.
const FunctionHelp::Entry* FunctionHelp::Find(const std::string& name)
{
    for (const Entry& entry : All())
        if (name == entry.name)
            return &entry;
    return nullptr;
}

// Prints a heading, one line per exported argument, then a call to copy; nothing is printed when a
// lookup fails, so the caller can report the unknown name on its own stream.
bool FunctionHelp::Print(const std::string& name, std::FILE* out)
{
    // Argument names and kinds come from the export table, so the listing follows what the library
    // is really called with rather than what the help text says.
    const ExportTable::Export* entry = ExportTable::Find(name);
    const Entry* help = Find(name);
    // Both lookups must succeed: a function with help but no export entry, or an export without
    // help, counts as unknown, and main's help command then exits with 2.
    if (entry == nullptr || help == nullptr)
        return false;
    // Kept as a local vector because its strings back the c_str pointers handed to fprintf below.
    const std::vector<std::string> names = ExportTable::Names(*entry);
    // The heading uses the export table's spelling of the name.
    std::fprintf(out, "%s: %s\n", entry->name, help->summary);
    // When the export lists no arguments this line replaces the listing and the loop below does
    // not run.
    if (names.empty())
        std::fprintf(out, "no arguments\n");
    // Each line pads the name to 14 and the kind text to 12 columns; longer values are not cut and
    // push the rest right. When the help has fewer meanings than the export has arguments the
    // meaning column is blank, and meanings beyond the export's count are never printed. For
    // GetBalance with two arguments, two lines are printed, the second ending in its balance
    // description.
    for (std::size_t i = 0; i < names.size(); ++i)
        std::fprintf(out, "  %-14s %-12s %s\n", names[i].c_str(),
                     ExportTable::KindText(entry->kinds[i]),
                     i < help->meanings.size() ? help->meanings[i] : "");
    // The example gets a leading space only when it is not empty: ClearCard prints "  sicard call
    // ClearCard", GetBalance prints "  sicard call GetBalance 02 -".
    std::fprintf(out, "example:\n  sicard call %s%s%s\n", entry->name, *help->example ? " " : "",
                 help->example);
    return true;
}
