#include "TEICCard.h"

#include <cstring>
#include <string>

#include "card/DriverText.h"
#include "text/HexText.h"

namespace {

constexpr int kNotBuilt = DriverText::kNotBuilt;

// A key file holds 26 bytes a key.
constexpr long long kKeySlot = 26;

struct SizeRow {
    const char* fileId;
    std::uint16_t size;
};

// Directories whose identifier fixes their space, whatever their kind.
constexpr SizeRow kSizeById[] = {
    {"DF01", 0x600}, {"DF02", 0x600}, {"DF03", 0x600}, {"DF04", 0x990},
    {"DF0C", 0x500}, {"DF0D", 0x500},
};
// Otherwise by kind: the MF, a DDF, a DF.
constexpr std::uint16_t kSizeByKind[] = {0x800, 0x3900, 0x700};

// The access mode from option1: 0 is 2 with option2 given and 0 without, 1
// is 1, 2 is 3, 3 is 4; -1 for any other option1.
int AccessMode(int option1, const char* option2)
{
    switch (option1) {
    case 0:
        return option2 != nullptr ? 2 : 0;
    case 1:
        return 1;
    case 2:
        return 3;
    case 3:
        return 4;
    default:
        return -1;
    }
}

}  // namespace

TEICCard::TEICCard() : teDll_(std::make_unique<platform::DynamicLibrary>("TEdll.dll"))
{
    if (!teDll_->IsLoaded())
        return;
    Del_Card = teDll_->Function<TE_Del_CardFn>("Del_Card");
    Create_DF = teDll_->Function<TE_Create_DFFn>("Create_DF");
    Create_EF = teDll_->Function<TE_Create_EFFn>("Create_EF");
    Write_KEY = teDll_->Function<TE_Write_KEYFn>("Write_KEY");
    Create_Reset = teDll_->Function<TE_Create_ResetFn>("Create_Reset");
    Create_ED = teDll_->Function<TE_Create_EDFn>("Create_ED");
}

TEICCard::~TEICCard() = default;

std::uint16_t TEICCard::DirectorySize(int kind, const char* fileId)
{
    if (fileId != nullptr) {
        for (const SizeRow& row : kSizeById) {
            if (std::strncmp(fileId, row.fileId, 4) == 0)
                return row.size;
        }
    }
    return kind >= 0 && kind <= 2 ? kSizeByKind[kind] : 0;
}

int TEICCard::DelCardCmd(char* cmdOut)
{
    return Del_Card != nullptr ? Del_Card(cmdOut) : kNotBuilt;
}

int TEICCard::CreateDFCmd(int kind, const char* fileId, const char* dfName,
                          std::uint16_t /*size*/, char* cmdOut)
{
    // No finishing step on this family.
    if (kind == 10 || kind == 11 || kind == 12)
        return DriverText::NothingToSend(cmdOut);
    // A kind outside 0 to 2 whose identifier has no size of its own has no
    // space to reserve: refused like the Mingwah driver refuses it.
    const std::uint16_t size = DirectorySize(kind, fileId);
    if (Create_DF == nullptr || size == 0)
        return kNotBuilt;
    return Create_DF(fileId, dfName, size, cmdOut);
}

int TEICCard::CreateEFCmd(const char* fileType, const char* fileSize, const char* fileId,
                          int option1, const char* option2, int /*option3*/, int option4,
                          const char* accessRights, char* cmdOut)
{
    if (Create_EF == nullptr || fileType == nullptr || fileSize == nullptr)
        return kNotBuilt;
    const std::string sizeText = fileSize;
    char size[5] = {};
    std::string type;

    if (DriverText::Is(fileType, "VAR")) {
        // Two digits of record count and the four-digit space: a length
        // byte a record on top of the space.
        if (sizeText.size() < 6)
            return kNotBuilt;
        const int records = HexText::ParseNumber(sizeText.substr(0, 2).c_str(), 16);
        const int space = HexText::ParseNumber(sizeText.substr(2, 4).c_str(), 16);
        if (records < 0 || space < 0 ||
            !DriverText::SizeField(static_cast<long long>(records) + space, size))
            return kNotBuilt;
        type = "VAR";
    } else if (DriverText::Is(fileType, "KEY")) {
        const int keys = HexText::ParseNumber(fileSize, 16);
        if (keys < 0 || !DriverText::SizeField(keys * kKeySlot, size))
            return kNotBuilt;
        type = "KEY";
    } else {
        if (sizeText.size() < 4 || std::strlen(fileType) < 3)
            return kNotBuilt;
        std::memcpy(size, fileSize, 4);
        type = DriverText::Is(fileType, "DIR") ? "LIN" : std::string(fileType, 3);
    }

    // The conditions are accessRights' second and third bytes.
    char first[3] = "00";
    char second[3] = "00";
    if (accessRights != nullptr) {
        if (std::strlen(accessRights) < 6)
            return kNotBuilt;
        std::memcpy(first, accessRights + 2, 2);
        std::memcpy(second, accessRights + 4, 2);
    }
    const int mode = AccessMode(option1, option2);
    if (mode < 0)
        return kNotBuilt;
    // The card has no short file identifier 1 from this option.
    const int shortFileId = option4 == 1 ? 0 : option4;
    return Create_EF(type.c_str(), size, fileId, mode, first, second, shortFileId, cmdOut);
}

int TEICCard::WriteKeyCmd(int keyLen, const char* keyType, const char* keyId, int keyParam1,
                          int keyParam2, const char* keyValue, int keyMode,
                          const char* /*masterKey*/, char* cmdOut)
{
    if (Write_KEY == nullptr)
        return kNotBuilt;
    return Write_KEY(keyLen, keyType, keyId, keyParam1, keyParam2, keyValue, keyMode, cmdOut);
}

int TEICCard::CreateResetCmd(const char* resetInfo, char* cmdOut)
{
    return Create_Reset != nullptr ? Create_Reset(resetInfo, cmdOut) : kNotBuilt;
}

int TEICCard::CreateEDCmd(char* cmdOut)
{
    return Create_ED != nullptr ? Create_ED(cmdOut) : kNotBuilt;
}
