/*
 * Describes each card-library export by a kind string, its argument names, and a lambda that calls
 * the loaded symbol with its declared type. Call checks the value count and the export, then
 * Convert fills one Arguments slot per value by kind. The lambda passes those slots to the
 * function, and only a result of 1 prints the output buffers. Each slot has storage for every
 * kind, so a lambda can take any slot by position.
 */
#include "ExportTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CardLibrary.h"
#include "TolvarICCard.h"
#include "text/HexText.h"

namespace {

// Casts the looked-up symbol to Fn. A missing symbol would be null, which CanCall rules out before
// any lambda runs.
template <typename Fn>
Fn F(const CardLibrary& library, const char* name)
{
    return library.Get<Fn>(name);
}

// strtol with base 0 takes decimal, 0x hex and, with a leading 0, octal, so "010" reads as 8.
// Empty text or any trailing character is refused.
bool ParseInt(const std::string& text, int& value)
{
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0')
        return false;
    value = static_cast<int>(number);
    return true;
}

// Fails unless the hex text decodes to exactly count bytes; on failure, out is left untouched.
bool ParseHexBytes(const std::string& text, unsigned char* out, std::size_t count)
{
    const auto bytes = HexText::ToBytes(text);
    if (!bytes || bytes->size() != count)
        return false;
    std::copy(bytes->begin(), bytes->end(), out);
    return true;
}

// Prints two upper-case hex digits per byte with no separators.
void PrintHex(std::FILE* out, const unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        std::fprintf(out, "%02X", bytes[i]);
}

// The bytes a buffer of kind b shows: as many as the length argument
// before it asks for (hex text), at most 255.
std::size_t BytesAsked(const std::vector<std::string>& values, std::size_t i)
{
    // The length is the value just before the buffer, read as hex: "10" asks for 16 bytes. A
    // negative value or one above 255 shows 255, and text that does not parse reads as 0.
    const char* lengthText = i > 0 ? values[i - 1].c_str() : "0";
    const int length = static_cast<int>(std::strtol(lengthText, nullptr, 16));
    return static_cast<std::size_t>(length < 0 || length > 255 ? 255 : length);
}

}  // namespace

// Returns a null pointer for a kind s value given as NULL, otherwise its text.
const char* ExportTable::Arguments::Text(std::size_t i) const
{
    return nulls_[i] ? nullptr : texts_[i].c_str();
}

// Each call takes its function's type from the declaration in
// TolvarICCard.h (only named, never called, here): a changed signature
// fails to compile instead of calling through a stale type.
#define CALL(name, kinds, names, ...) \
    {#name, kinds, names, [](const CardLibrary& l, [[maybe_unused]] Arguments& a) { \
         return F<decltype(&::name)>(l, #name)(__VA_ARGS__); \
     }}

// Built once, on first use. Each lambda takes slots by their position in the kinds string.
// ReaderReset gets slot 0's first byte as a length and the bytes after it as data, which matches
// how PrintOutputs shows kind a.
const std::vector<ExportTable::Export>& ExportTable::All()
{
    static const std::vector<Export> table = {
        CALL(AccountLoad, "sssssoooo",
             "cardKeyIndex smKeyIndex amount dateTime divData terminalOut counterOut balanceOut tacOut",
             a.Text(0), a.Text(1), a.Text(2), a.Text(3), a.Text(4), a.Out(5), a.Out(6), a.Out(7),
             a.Out(8)),
        CALL(AllAuth, "s", "key", a.Text(0)),
        CALL(AppBlock, "ssssss", "path keyUsage keyIndex divData1 divData2 divData3", a.Text(0),
             a.Text(1), a.Text(2), a.Text(3), a.Text(4), a.Text(5)),
        CALL(ChangePIN, "ss", "oldPin newPin", a.Text(0), a.Text(1)),
        CALL(ClearAuth, "s", "key", a.Text(0)),
        CALL(ClearCard, "", ""),
        CALL(CloseConnect, "", ""),
        CALL(ClosePort, "", ""),
        CALL(ConnectToHost, "", ""),
        CALL(ConnectToHostByParm, "siii", "ip port smType mode", a.Text(0), a.Int(1), a.Int(2),
             a.Int(3)),
        CALL(Consume, "ssssssoooo",
             "cardKeyIndex amount1 amount2 amount3 dateTime divData terminalOut counterOut balanceOut tacMacOut",
             a.Text(0), a.Text(1), a.Text(2), a.Text(3), a.Text(4), a.Text(5), a.Out(6), a.Out(7),
             a.Out(8), a.Out(9)),
        CALL(CreatPubKey, "sso", "baseData keySuffix issuingKeyOut", a.Text(0), a.Text(1),
             a.Out(2)),
        CALL(CreateDF, "isssi", "kind path fileId dfName size", a.Int(0), a.Text(1), a.Text(2),
             a.Text(3), static_cast<unsigned short>(a.Int(4))),
        CALL(CreateED, "", ""),
        CALL(CreateEF, "ssssisiis",
             "path fileId fileType fileSize option1 option2 option3 option4 accessRights",
             a.Text(0), a.Text(1), a.Text(2), a.Text(3), a.Int(4), a.Text(5), a.Int(6), a.Int(7),
             a.Text(8)),
        CALL(CreateResetFile, "s", "resetInfo", a.Text(0)),
        CALL(GetBalance, "so", "purseId balanceOut", a.Text(0), a.Out(1)),
        CALL(GetKeyFromSM, "sssso", "keyLengthCode keyIndex divData1 divData2 keyOut", a.Text(0),
             a.Text(1), a.Text(2), a.Text(3), a.Out(4)),
        CALL(GetResetInfo, "so", "serial resetInfoOut", a.Text(0), a.Out(1)),
        CALL(INUnblock, "i", "unused", a.Int(0)),
        CALL(InitCard, "s", "masterKey", a.Text(0)),
        CALL(InsertMKey, "xx", "oldMasterKey newMasterKey", a.Bytes(0), a.Bytes(1)),
        CALL(LoadKey, "issiisim",
             "keyLen keyType keyId keyParam1 keyParam2 keyValue keyMode masterKey", a.Int(0),
             a.Text(1), a.Text(2), a.Int(3), a.Int(4), a.Text(5), a.Int(6), a.Out(7)),
        CALL(OpenPort, "", ""),
        CALL(PSAM_External_Auth, "sssssss",
             "keyId keyUsage keyIndex divData1 divData2 divData3 extraByte", a.Text(0), a.Text(1),
             a.Text(2), a.Text(3), a.Text(4), a.Text(5), a.Text(6)),
        CALL(PSAM_ReadFile, "sissb", "path fileKind position length dataOut", a.Text(0), a.Int(1),
             a.Text(2), a.Text(3), a.Bytes(4)),
        CALL(ReadEF, "issb", "fileKind position length dataOut", a.Int(0), a.Text(1), a.Text(2),
             a.Bytes(3)),
        CALL(ReaderReset, "a", "atr", a.Bytes(0), a.Bytes(0) + 1),
        CALL(ReaderSet, "", ""),
        CALL(ReloadPIN, "ss", "newPin divData", a.Text(0), a.Text(1)),
        CALL(SICSEA, "sss", "keyId extraByte key", a.Text(0), a.Text(1), a.Text(2)),
        CALL(SMTypeSet, "", ""),
        CALL(SelectPath, "s", "path", a.Text(0)),
        CALL(SetKeyToSM, "ss", "newIKIndex aCardCode", a.Text(0), a.Text(1)),
        CALL(VeriPIN, "ss", "pinId pin", a.Text(0), a.Text(1)),
        CALL(WriteEF, "iss", "fileKind position data", a.Int(0), a.Text(1), a.Text(2)),
    };
    return table;
}

#undef CALL

// Linear search by exact, case-sensitive name; returns null when no export matches.
const ExportTable::Export* ExportTable::Find(const std::string& name)
{
    for (const Export& entry : All())
        if (name == entry.name)
            return &entry;
    return nullptr;
}

// Splits on spaces and skips empty pieces, so "a  b" gives {a, b} and an empty string gives no
// names.
std::vector<std::string> ExportTable::Names(const Export& entry)
{
    std::vector<std::string> names;
    std::string name;
    for (const char* c = entry.names;; ++c) {
        if (*c == ' ' || *c == '\0') {
            if (!name.empty())
                names.push_back(name);
            name.clear();
            if (*c == '\0')
                break;
        } else {
            name += *c;
        }
    }
    return names;
}

const char* ExportTable::KindText(char kind)
{
    switch (kind) {
    case 'i': return "int";
    case 's': return "text";
    case 'o': return "text out";
    case 'm': return "text in/out";
    case 'b': return "bytes out";
    case 'x': return "16 bytes as 32 hex digits";
    case 'a': return "answer to reset out";
    default: return "?";
    }
}

// Pairs the i-th name with the i-th kind letter. For example, GetBalance gives "purseId:s
// balanceOut:o".
std::string ExportTable::Signature(const Export& entry)
{
    const std::vector<std::string> names = Names(entry);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : " ") + names[i] + ":" + entry.kinds[i];
    return text;
}

int ExportTable::Call(const CardLibrary& library, const Export& entry,
                      const std::vector<std::string>& values, std::FILE* out)
{
    Arguments a;
    // CanCall runs first so that Convert can index names and kinds by value position. If either
    // step fails, nothing is called.
    if (!CanCall(library, entry, values.size()) || !Convert(entry, values, a))
        return -1;
    const int result = entry.call(library, a);
    std::fprintf(out, "%s = %d\n", entry.name, result);
    // A failed call's buffers hold nothing the library wrote: they are not shown.
    if (result == 1)
        PrintOutputs(entry, values, a, out);
    return result;
}

bool ExportTable::CanCall(const CardLibrary& library, const Export& entry, std::size_t given)
{
    // The length of the kinds string is the argument count. Output arguments still need a
    // placeholder value on the command line.
    const std::size_t count = std::strlen(entry.kinds);
    if (given != count) {
        std::fprintf(stderr, "%s takes %zu arguments (%s), %zu given; see sicard help %s\n",
                     entry.name, count, Signature(entry).c_str(), given, entry.name);
        return false;
    }
    // Checked even though every call compiles, because the loaded library may lack a declared
    // export. Without this check the lambda would call through null.
    if (library.Symbol(entry.name) == nullptr) {
        std::fprintf(stderr, "%s is not exported by the card library\n", entry.name);
        return false;
    }
    return true;
}

bool ExportTable::Convert(const Export& entry, const std::vector<std::string>& values,
                          Arguments& a)
{
    const std::size_t count = values.size();
    // Every slot gets storage for every kind. Ints start at 0, text starts empty, and the out and
    // byte buffers are value-initialized, so they start as 512 zero bytes.
    a.ints_.assign(count, 0);
    a.texts_.assign(count, "");
    a.nulls_.assign(count, false);
    a.outs_.assign(count, {});
    a.bytes_.assign(count, {});
    const std::vector<std::string> names = Names(entry);
    // Stops at the first value that does not fit, after ConvertOne has said why.
    for (std::size_t i = 0; i < count; ++i)
        if (!ConvertOne(entry, names[i], i, values[i], a))
            return false;
    return true;
}

bool ExportTable::ConvertOne(const Export& entry, const std::string& name, std::size_t i,
                             const std::string& value, Arguments& a)
{
    switch (entry.kinds[i]) {
    case 'i':
        if (!ParseInt(value, a.ints_[i])) {
            std::fprintf(stderr, "%s of %s must be a number: %s\n", name.c_str(), entry.name,
                         value.c_str());
            return false;
        }
        return true;
    case 's':
        a.texts_[i] = value;
        // Only the exact text NULL becomes a null pointer; "null" passes through as text.
        a.nulls_[i] = value == "NULL";
        return true;
    case 'm':
        // The input must leave room for the terminator, so at most 511 characters fit in the
        // 512-byte buffer, whose rest stays zero.
        if (value.size() >= a.outs_[i].size()) {
            std::fprintf(stderr, "%s of %s is longer than %zu characters\n", name.c_str(),
                         entry.name, a.outs_[i].size() - 1);
            return false;
        }
        std::snprintf(a.outs_[i].data(), a.outs_[i].size(), "%s", value.c_str());
        return true;
    case 'x':
        // The value must decode to exactly 16 bytes, written into the first 16 bytes of the slot's
        // buffer.
        if (!ParseHexBytes(value, a.bytes_[i].data(), 16)) {
            std::fprintf(stderr, "%s of %s must be 32 hex digits\n", name.c_str(), entry.name);
            return false;
        }
        return true;
    // Kinds o, b and a need no conversion: their buffers are already zeroed and the given value is
    // ignored.
    default:  // outputs take a placeholder on the command line
        return true;
    }
}

void ExportTable::PrintOutputs(const Export& entry, const std::vector<std::string>& values,
                               const Arguments& a, std::FILE* out)
{
    const std::vector<std::string> names = Names(entry);
    // Input kinds i, s and x print nothing.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const char* label = names[i].c_str();
        switch (entry.kinds[i]) {
        case 'o':
        case 'm':
            // %.*s limits the print to the buffer's 512 characters, even if the library filled it
            // with no terminator.
            std::fprintf(out, "  %s: %.*s\n", label, static_cast<int>(a.outs_[i].size()),
                         a.outs_[i].data());
            break;
        case 'b':
            std::fprintf(out, "  %s: ", label);
            // For example, PSAM_ReadFile with length "08" prints 8 bytes as 16 hex digits.
            PrintHex(out, a.bytes_[i].data(), BytesAsked(values, i));
            std::fprintf(out, "\n");
            break;
        case 'a':
            std::fprintf(out, "  %s: ", label);
            // The first byte is the answer's length, at most 255, so the bytes after it stay
            // inside the 512-byte buffer.
            PrintHex(out, a.bytes_[i].data() + 1, a.bytes_[i][0]);
            std::fprintf(out, "\n");
            break;
        default:
            break;
        }
    }
}
