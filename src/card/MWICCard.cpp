#include "MWICCard.h"

#include <cstring>
#include <string>

#include "card/DriverText.h"
#include "reader/CommandBuilder.h"
#include "text/HexText.h"

namespace {

constexpr int kNotBuilt = DriverText::kNotBuilt;

// Space reserved for a DDF and a DF; this COS ignores the caller's size.
constexpr unsigned short kDdfSize = 0x3800;
constexpr unsigned short kDfSize = 0x700;

// A variable-record file keeps an 11-byte header in its space.
constexpr int kVariableHeader = 11;

// SELECT the directory, then end its construction: 80 E0 with P1 00 for the
// MF or 01 for a DDF or DF, P2 01, and the identifier again.
int Finishing(const char* fileId, const char* finishHeader, char* cmdOut)
{
    if (cmdOut == nullptr || !HexText::IsFileId(fileId))
        return kNotBuilt;
    const std::string text = CommandBuilder()
                                 .AddWithData("00A40000", {fileId})
                                 .AddWithData(finishHeader, {fileId})
                                 .Text();
    if (text.empty())
        return kNotBuilt;
    std::strcpy(cmdOut, text.c_str());
    return 0;
}

// A condition written as one character of accessRights twice; false when
// the text is too short to hold it.
bool Doubled(const char* accessRights, std::size_t at, char (&field)[3])
{
    if (accessRights == nullptr || std::strlen(accessRights) <= at)
        return false;
    field[0] = field[1] = accessRights[at];
    field[2] = '\0';
    return true;
}

// The type and the four-digit size the library takes for a file of this
// type and size text; false when the size text is too short.
bool TypeAndSize(const char* fileType, const char* fileSize, std::string& type, char (&size)[5])
{
    const std::string sizeText = fileSize;
    if (DriverText::Is(fileType, "VAR")) {
        // Two digits of record count, then the four-digit space; the card
        // adds its header.
        if (sizeText.size() < 6)
            return false;
        const int space = HexText::ParseNumber(sizeText.substr(2, 4).c_str(), 16);
        if (space < 0 ||
            !DriverText::SizeField(space + static_cast<long long>(kVariableHeader), size))
            return false;
        type = "VAR";
    } else if (DriverText::Is(fileType, "KEY")) {
        // The low byte of the number of keys, then 19: 25 bytes a key.
        if (sizeText.size() < 4)
            return false;
        std::memcpy(size, "0019", 4);
        size[0] = fileSize[2];
        size[1] = fileSize[3];
        type = "KEY";
    } else {
        if (sizeText.size() < 4 || std::strlen(fileType) < 3)
            return false;
        std::memcpy(size, fileSize, 4);
        type = DriverText::Is(fileType, "DIR") ? "LIN" : std::string(fileType, 3);
    }
    return true;
}

// The two conditions: free by default (a key file's second one unused);
// otherwise the low digits of accessRights' second and third bytes, each
// written twice, as option2 and option3 ask. False when accessRights is too
// short for them.
bool Conditions(const char* accessRights, const char* option2, int option3,
                const std::string& type, char (&first)[3], char (&second)[3])
{
    if (accessRights == nullptr) {
        if (type == "KEY")
            std::strcpy(second, "00");
        return true;
    }
    if (option2 == nullptr && option3 != 0)
        return Doubled(accessRights, 5, second);
    if (option2 != nullptr && option3 == 0)
        return Doubled(accessRights, 5, first);
    return Doubled(accessRights, 3, first) && Doubled(accessRights, 5, second);
}

}  // namespace

MWICCard::MWICCard() : cicCard_(std::make_unique<platform::DynamicLibrary>("CICCard.dll"))
{
    if (!cicCard_->IsLoaded())
        return;
    Create_DDF = cicCard_->Function<CIC_Create_DDFFn>("Create_DDF");
    Create_DF = cicCard_->Function<CIC_Create_DFFn>("Create_DF");
    Create_DF_End = cicCard_->Function<CIC_Create_DF_EndFn>("Create_DF_End");
    Create_ED = cicCard_->Function<CIC_Create_EDFn>("Create_ED");
    Create_EF = cicCard_->Function<CIC_Create_EFFn>("Create_EF");
    Create_MF = cicCard_->Function<CIC_Create_MFFn>("Create_MF");
    Create_MF_End = cicCard_->Function<CIC_Create_MF_EndFn>("Create_MF_End");
    Create_Reset = cicCard_->Function<CIC_Create_ResetFn>("Create_Reset");
    Del_Card = cicCard_->Function<CIC_Del_CardFn>("Del_Card");
    Write_KEY = cicCard_->Function<CIC_Write_KEYFn>("Write_KEY");
}

MWICCard::~MWICCard() = default;

int MWICCard::DelCardCmd(char* cmdOut)
{
    return Del_Card != nullptr ? Del_Card(cmdOut) : kNotBuilt;
}

int MWICCard::CreateDFCmd(int kind, const char* fileId, const char* dfName,
                          std::uint16_t /*size*/, char* cmdOut)
{
    switch (kind) {
    case 0:
        return Create_MF != nullptr ? Create_MF(cmdOut) : kNotBuilt;
    case 1:
        return Create_DDF != nullptr ? Create_DDF(fileId, dfName, kDdfSize, cmdOut) : kNotBuilt;
    case 2:
        return Create_DF != nullptr ? Create_DF(fileId, dfName, kDfSize, cmdOut) : kNotBuilt;
    case 10:
        return Finishing("3F00", "80E00001", cmdOut);
    case 11:
    case 12:
        return Finishing(fileId, "80E00101", cmdOut);
    default:
        return kNotBuilt;
    }
}

int MWICCard::CreateEFCmd(const char* fileType, const char* fileSize, const char* fileId,
                          int option1, const char* option2, int option3, int option4,
                          const char* accessRights, char* cmdOut)
{
    if (Create_EF == nullptr || fileType == nullptr || fileSize == nullptr)
        return kNotBuilt;
    std::string type;
    char size[5] = {};
    char first[3] = "0F";
    char second[3] = "0F";
    if (!TypeAndSize(fileType, fileSize, type, size) ||
        !Conditions(accessRights, option2, option3, type, first, second))
        return kNotBuilt;
    return Create_EF(type.c_str(), size, fileId, option1, first, second, option4, cmdOut);
}

int MWICCard::WriteKeyCmd(int keyLen, const char* keyType, const char* keyId, int keyParam1,
                          int keyParam2, const char* keyValue, int keyMode,
                          const char* /*masterKey*/, char* cmdOut)
{
    // This family keeps one external-authentication key per directory (the
    // master key) and card-level or application-level PINs only; the other
    // levels need no command, with or without the library.
    if (DriverText::Is(keyType, "EXK") && keyMode != 0)
        return DriverText::NothingToSend(cmdOut);
    const bool pin = DriverText::Is(keyType, "PIN") || DriverText::Is(keyType, "PUK");
    if (pin && keyMode != 0 && keyMode != 1)
        return DriverText::NothingToSend(cmdOut);
    if (Write_KEY == nullptr || keyType == nullptr)
        return kNotBuilt;
    // One key of each purse type per directory, under identifier 00.
    const bool purseKey = DriverText::Is(keyType, "DTK") || DriverText::Is(keyType, "DPK") ||
                          DriverText::Is(keyType, "DLK");
    if (!purseKey && (keyId == nullptr || std::strlen(keyId) < 2))
        return kNotBuilt;
    const char identifier[3] = {purseKey ? '0' : keyId[0], purseKey ? '0' : keyId[1], '\0'};
    return Write_KEY(keyLen, keyType, identifier, keyParam1, keyParam2, keyValue, keyMode, cmdOut);
}

int MWICCard::CreateResetCmd(const char* resetInfo, char* cmdOut)
{
    return Create_Reset != nullptr ? Create_Reset(resetInfo, cmdOut) : kNotBuilt;
}

int MWICCard::CreateEDCmd(char* cmdOut)
{
    return Create_ED != nullptr ? Create_ED(cmdOut) : kNotBuilt;
}
