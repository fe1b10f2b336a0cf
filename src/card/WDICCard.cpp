#include "WDICCard.h"

#include <cstring>
#include <string>

#include "card/DriverText.h"
#include "text/HexText.h"

namespace {

constexpr int kNotBuilt = DriverText::kNotBuilt;

}  // namespace

WDICCard::WDICCard() : qtzcos_(std::make_unique<platform::DynamicLibrary>("qtzcos.dll"))
{
    if (!qtzcos_->IsLoaded())
        return;
    Del_Card = qtzcos_->Function<Del_CardFn>("Del_Card");
    Create_DF = qtzcos_->Function<Create_DFFn>("Create_DF");
    Create_EF = qtzcos_->Function<Create_EFFn>("Create_EF");
    Write_KEY = qtzcos_->Function<Write_KEYFn>("Write_KEY");
    Create_Reset = qtzcos_->Function<Create_ResetFn>("Create_Reset");
    Create_ED = qtzcos_->Function<Create_EDFn>("Create_ED");
}

WDICCard::~WDICCard() = default;

int WDICCard::DelCardCmd(char* cmdOut)
{
    return Del_Card != nullptr ? Del_Card(cmdOut) : kNotBuilt;
}

int WDICCard::CreateDFCmd(int kind, const char* fileId, const char* dfName, std::uint16_t size,
                          char* cmdOut)
{
    // The MF and the finishing steps need no command on this family.
    if (kind == 0 || kind == 10 || kind == 11 || kind == 12) {
        return DriverText::NothingToSend(cmdOut);
    }
    return Create_DF != nullptr ? Create_DF(fileId, dfName, size, cmdOut) : kNotBuilt;
}

int WDICCard::CreateEFCmd(const char* fileType, const char* fileSize, const char* fileId,
                          int option1, const char* option2, int option3, int option4,
                          const char* /*accessRights*/, char* cmdOut)
{
    if (Create_EF == nullptr || fileType == nullptr || fileSize == nullptr)
        return kNotBuilt;
    const std::string sizeText = fileSize;
    char size[5] = {};
    std::string type;

    if (DriverText::Is(fileType, "VAR")) {
        // Two digits of record count, then the four-digit size; one byte more.
        if (sizeText.size() < 6)
            return kNotBuilt;
        const int value = HexText::ParseNumber(sizeText.substr(2, 4).c_str(), 16);
        if (value < 0 || !DriverText::SizeField(value + 1LL, size))
            return kNotBuilt;
        type = "VAR";
    } else if (DriverText::Is(fileType, "KEY")) {
        // 23 bytes a key and a 5-byte header.
        const int keys = HexText::ParseNumber(fileSize, 16);
        if (keys < 0 || !DriverText::SizeField(keys * 23LL + 5, size))
            return kNotBuilt;
        type = "KEY";
    } else {
        if (sizeText.size() < 4 || std::strlen(fileType) < 3)
            return kNotBuilt;
        std::memcpy(size, fileSize, 4);
        type = DriverText::Is(fileType, "DIR") ? "LIN" : std::string(fileType, 3);
    }
    return Create_EF(type.c_str(), size, fileId, option1, option2, option3, option4, cmdOut);
}

int WDICCard::WriteKeyCmd(int keyLen, const char* keyType, const char* keyId, int keyParam1,
                          int keyParam2, const char* keyValue, int keyMode,
                          const char* /*masterKey*/, char* cmdOut)
{
    // An unblock key of application level is not kept on this family; the
    // step needs no command, with or without the library.
    if (DriverText::Is(keyType, "PUK") && keyMode != 0)
        return DriverText::NothingToSend(cmdOut);
    if (Write_KEY == nullptr || keyType == nullptr)
        return kNotBuilt;
    if (DriverText::Is(keyType, "IRK")) {
        // The key's number goes into the second digit of its identifier
        // (1 gives the digit 0). Computed unsigned: any int the host passes
        // gives some character, never an overflow; the library refuses a
        // character that is not a hex digit.
        if (keyId == nullptr || keyId[0] == '\0')
            return kNotBuilt;
        const auto digit = static_cast<char>(static_cast<unsigned>(keyParam1) + 0x2Fu);
        const char identifier[3] = {keyId[0], digit, '\0'};
        return Write_KEY(keyLen, keyType, identifier, 1, keyParam2, keyValue, keyMode, cmdOut);
    }
    return Write_KEY(keyLen, keyType, keyId, keyParam1, keyParam2, keyValue, keyMode, cmdOut);
}

int WDICCard::CreateResetCmd(const char* resetInfo, char* cmdOut)
{
    return Create_Reset != nullptr ? Create_Reset(resetInfo, cmdOut) : kNotBuilt;
}

int WDICCard::CreateEDCmd(char* cmdOut)
{
    return Create_ED != nullptr ? Create_ED(cmdOut) : kNotBuilt;
}
