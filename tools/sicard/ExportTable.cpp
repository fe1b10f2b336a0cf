#include "ExportTable.h"

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>

#include "CardLibrary.h"
#include "TolvarICCard.h"

namespace {

using S = const char*;
using O = char*;
using B = unsigned char*;

template <typename Fn>
Fn F(const CardLibrary& library, const char* name)
{
    return library.Get<Fn>(name);
}

bool ParseInt(const std::string& text, int& value)
{
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0')
        return false;
    value = static_cast<int>(number);
    return true;
}

bool ParseHexBytes(const std::string& text, unsigned char* out, std::size_t count)
{
    if (text.size() != 2 * count)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        char pair[3] = {text[2 * i], text[2 * i + 1], '\0'};
        char* end = nullptr;
        out[i] = static_cast<unsigned char>(std::strtoul(pair, &end, 16));
        if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(pair[0])))
            return false;
    }
    return true;
}

void PrintHex(std::FILE* out, const unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        std::fprintf(out, "%02X", bytes[i]);
}

}  // namespace

const char* ExportTable::Arguments::Text(std::size_t i) const
{
    return nulls_[i] ? nullptr : texts_[i].c_str();
}

#define CALL(name, kinds, names, type, ...) \
    {#name, kinds, names, [](const CardLibrary& l, [[maybe_unused]] Arguments& a) { return F<type>(l, #name)(__VA_ARGS__); }}

const std::vector<ExportTable::Export>& ExportTable::All()
{
    static const std::vector<Export> table = {
        CALL(AccountLoad, "sssssoooo",
             "cardKeyIndex smKeyIndex amount dateTime divData terminalOut counterOut balanceOut tacOut",
             int (TOLVAR_CALL*)(S, S, S, S, S, O, O, O, O), a.Text(0), a.Text(1),
             a.Text(2), a.Text(3), a.Text(4), a.Out(5), a.Out(6), a.Out(7), a.Out(8)),
        CALL(AllAuth, "s", "key",
             int (TOLVAR_CALL*)(S), a.Text(0)),
        CALL(AppBlock, "ssssss",
             "path keyUsage keyIndex divData1 divData2 divData3",
             int (TOLVAR_CALL*)(S, S, S, S, S, S), a.Text(0), a.Text(1), a.Text(2),
             a.Text(3), a.Text(4), a.Text(5)),
        CALL(ChangePIN, "ss", "oldPin newPin",
             int (TOLVAR_CALL*)(S, S), a.Text(0), a.Text(1)),
        CALL(ClearAuth, "s", "key",
             int (TOLVAR_CALL*)(S), a.Text(0)),
        CALL(ClearCard, "", "",
             int (TOLVAR_CALL*)()),
        CALL(CloseConnect, "", "",
             int (TOLVAR_CALL*)()),
        CALL(ClosePort, "", "",
             int (TOLVAR_CALL*)()),
        CALL(ConnectToHost, "", "",
             int (TOLVAR_CALL*)()),
        CALL(ConnectToHostByParm, "siii", "ip port smType mode",
             int (TOLVAR_CALL*)(S, int, int, int), a.Text(0), a.Int(1),
             a.Int(2), a.Int(3)),
        CALL(Consume, "ssssssoooo",
             "cardKeyIndex amount1 amount2 amount3 dateTime divData terminalOut counterOut balanceOut tacMacOut",
             int (TOLVAR_CALL*)(S, S, S, S, S, S, O, O, O, O), a.Text(0), a.Text(1),
             a.Text(2), a.Text(3), a.Text(4), a.Text(5), a.Out(6), a.Out(7), a.Out(8), a.Out(9)),
        CALL(CreatPubKey, "sso", "baseData keySuffix issuingKeyOut",
             int (TOLVAR_CALL*)(S, S, O), a.Text(0), a.Text(1), a.Out(2)),
        CALL(CreateDF, "isssi", "kind path fileId dfName size",
             int (TOLVAR_CALL*)(int, S, S, S, unsigned short), a.Int(0), a.Text(1),
             a.Text(2), a.Text(3), static_cast<unsigned short>(a.Int(4))),
        CALL(CreateED, "", "",
             int (TOLVAR_CALL*)()),
        CALL(CreateEF, "ssssisiis",
             "path fileId fileType fileSize option1 option2 option3 option4 accessRights",
             int (TOLVAR_CALL*)(S, S, S, S, int, S, int, int, S), a.Text(0),
             a.Text(1), a.Text(2), a.Text(3), a.Int(4), a.Text(5), a.Int(6), a.Int(7), a.Text(8)),
        CALL(CreateResetFile, "s", "resetInfo",
             int (TOLVAR_CALL*)(S), a.Text(0)),
        CALL(GetBalance, "so", "purseId balanceOut",
             int (TOLVAR_CALL*)(S, O), a.Text(0), a.Out(1)),
        CALL(GetKeyFromSM, "sssso",
             "keyLengthCode keyIndex divData1 divData2 keyOut",
             int (TOLVAR_CALL*)(S, S, S, S, O), a.Text(0), a.Text(1), a.Text(2),
             a.Text(3), a.Out(4)),
        CALL(GetResetInfo, "so", "serial resetInfoOut",
             int (TOLVAR_CALL*)(S, O), a.Text(0), a.Out(1)),
        CALL(INUnblock, "i", "unused",
             int (TOLVAR_CALL*)(int), a.Int(0)),
        CALL(InitCard, "s", "masterKey",
             int (TOLVAR_CALL*)(S), a.Text(0)),
        CALL(InsertMKey, "xx", "oldMasterKey newMasterKey",
             int (TOLVAR_CALL*)(const unsigned char*, const unsigned char*), a.Bytes(0),
             a.Bytes(1)),
        CALL(LoadKey, "issiisim",
             "keyLen keyType keyId keyParam1 keyParam2 keyValue keyMode masterKey",
             int (TOLVAR_CALL*)(int, S, S, int, int, S, int, O), a.Int(0), a.Text(1),
             a.Text(2), a.Int(3), a.Int(4), a.Text(5), a.Int(6), a.Out(7)),
        CALL(OpenPort, "", "",
             int (TOLVAR_CALL*)()),
        CALL(PSAM_External_Auth, "sssssss",
             "keyId keyUsage keyIndex divData1 divData2 divData3 extraByte",
             int (TOLVAR_CALL*)(S, S, S, S, S, S, S), a.Text(0), a.Text(1),
             a.Text(2), a.Text(3), a.Text(4), a.Text(5), a.Text(6)),
        CALL(PSAM_ReadFile, "sissb", "path fileKind position length dataOut",
             int (TOLVAR_CALL*)(S, int, S, S, B), a.Text(0), a.Int(1), a.Text(2),
             a.Text(3), a.Bytes(4)),
        CALL(ReadEF, "issb", "fileKind position length dataOut",
             int (TOLVAR_CALL*)(int, S, S, B), a.Int(0), a.Text(1), a.Text(2), a.Bytes(3)),
        CALL(ReaderReset, "a", "atr",
             int (TOLVAR_CALL*)(B, B), a.Bytes(0), a.Bytes(0) + 1),
        CALL(ReaderSet, "", "",
             int (TOLVAR_CALL*)()),
        CALL(ReloadPIN, "ss", "newPin divData",
             int (TOLVAR_CALL*)(S, S), a.Text(0), a.Text(1)),
        CALL(SICSEA, "sss", "keyId extraByte key",
             int (TOLVAR_CALL*)(S, S, S), a.Text(0), a.Text(1), a.Text(2)),
        CALL(SMTypeSet, "", "",
             int (TOLVAR_CALL*)()),
        CALL(SelectPath, "s", "path",
             int (TOLVAR_CALL*)(S), a.Text(0)),
        CALL(SetKeyToSM, "ss", "newIKIndex aCardCode",
             int (TOLVAR_CALL*)(S, S), a.Text(0), a.Text(1)),
        CALL(VeriPIN, "ss", "pinId pin",
             int (TOLVAR_CALL*)(S, S), a.Text(0), a.Text(1)),
        CALL(WriteEF, "iss", "fileKind position data",
             int (TOLVAR_CALL*)(int, S, S), a.Int(0), a.Text(1), a.Text(2)),
    };
    return table;
}

#undef CALL

const ExportTable::Export* ExportTable::Find(const std::string& name)
{
    for (const Export& entry : All())
        if (name == entry.name)
            return &entry;
    return nullptr;
}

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
    const std::size_t count = std::strlen(entry.kinds);
    if (values.size() != count) {
        std::fprintf(stderr, "%s takes %zu arguments (%s), %zu given; see sicard help %s\n",
                     entry.name, count, Signature(entry).c_str(), values.size(), entry.name);
        return -1;
    }
    if (library.Symbol(entry.name) == nullptr) {
        std::fprintf(stderr, "%s is not exported by the card library\n", entry.name);
        return -1;
    }
    const std::vector<std::string> names = Names(entry);
    Arguments a;
    a.ints_.assign(count, 0);
    a.texts_.assign(count, "");
    a.nulls_.assign(count, false);
    a.outs_.assign(count, {});
    a.bytes_.assign(count, {});
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& value = values[i];
        switch (entry.kinds[i]) {
        case 'i':
            if (!ParseInt(value, a.ints_[i])) {
                std::fprintf(stderr, "%s of %s must be a number: %s\n", names[i].c_str(),
                             entry.name, value.c_str());
                return -1;
            }
            break;
        case 's':
            a.texts_[i] = value;
            a.nulls_[i] = value == "NULL";
            break;
        case 'm':
            if (value.size() >= a.outs_[i].size()) {
                std::fprintf(stderr, "%s of %s is longer than %zu characters\n", names[i].c_str(),
                             entry.name, a.outs_[i].size() - 1);
                return -1;
            }
            std::snprintf(a.outs_[i].data(), a.outs_[i].size(), "%s", value.c_str());
            break;
        case 'x':
            if (!ParseHexBytes(value, a.bytes_[i].data(), 16)) {
                std::fprintf(stderr, "%s of %s must be 32 hex digits\n", names[i].c_str(),
                             entry.name);
                return -1;
            }
            break;
        default:  // outputs take a placeholder on the command line
            break;
        }
    }

    const int result = entry.call(library, a);
    std::fprintf(out, "%s = %d\n", entry.name, result);
    // A failed call's buffers hold nothing the library wrote: they are not shown.
    if (result != 1)
        return result;
    for (std::size_t i = 0; i < count; ++i) {
        const char* label = names[i].c_str();
        switch (entry.kinds[i]) {
        case 'o':
        case 'm':
            std::fprintf(out, "  %s: %.*s\n", label, static_cast<int>(a.outs_[i].size()),
                         a.outs_[i].data());
            break;
        case 'b': {
            // As many bytes as the length argument before the buffer asks for.
            int length = 0;
            const char* lengthText = i > 0 ? values[i - 1].c_str() : "0";
            length = static_cast<int>(std::strtol(lengthText, nullptr, 16));
            if (length < 0 || length > 255)
                length = 255;
            std::fprintf(out, "  %s: ", label);
            PrintHex(out, a.bytes_[i].data(), static_cast<std::size_t>(length));
            std::fprintf(out, "\n");
            break;
        }
        case 'a':
            std::fprintf(out, "  %s: ", label);
            PrintHex(out, a.bytes_[i].data() + 1, a.bytes_[i][0]);
            std::fprintf(out, "\n");
            break;
        default:
            break;
        }
    }
    return result;
}
