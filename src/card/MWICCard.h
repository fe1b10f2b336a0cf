#pragma once

#include <memory>

#include "card/ICCard.h"
#include "ciccard/ciccard.h"
#include "platform/DynamicLibrary.h"

// Card driver of the Mingwah family, over its COS library "CICCard.dll".
// This COS creates the MF, a DDF and a DF through three functions, reserves
// fixed sizes for the DDF and the DF, gives every elementary file a pair of
// one-byte access conditions, and ends a directory's construction with a
// finishing command the driver composes itself.
class MWICCard final : public ICCard {
public:
    MWICCard();
    ~MWICCard() override;

    int DelCardCmd(char* cmdOut) override;
    int CreateDFCmd(int kind, const char* fileId, const char* dfName, std::uint16_t size,
                    char* cmdOut) override;
    int CreateEFCmd(const char* fileType, const char* fileSize, const char* fileId, int option1,
                    const char* option2, int option3, int option4, const char* accessRights,
                    char* cmdOut) override;
    int WriteKeyCmd(int keyLen, const char* keyType, const char* keyId, int keyParam1,
                    int keyParam2, const char* keyValue, int keyMode, const char* masterKey,
                    char* cmdOut) override;
    int CreateResetCmd(const char* resetInfo, char* cmdOut) override;
    int CreateEDCmd(char* cmdOut) override;
    std::uint16_t GetCardType() override { return kCardMingwah; }

private:
    CIC_Create_DDFFn Create_DDF = nullptr;
    CIC_Create_DFFn Create_DF = nullptr;
    CIC_Create_DF_EndFn Create_DF_End = nullptr;  // looked up; the driver composes the string
    CIC_Create_EDFn Create_ED = nullptr;
    CIC_Create_EFFn Create_EF = nullptr;
    CIC_Create_MFFn Create_MF = nullptr;
    CIC_Create_MF_EndFn Create_MF_End = nullptr;  // looked up; the driver composes the string
    CIC_Create_ResetFn Create_Reset = nullptr;
    CIC_Del_CardFn Del_Card = nullptr;
    CIC_Write_KEYFn Write_KEY = nullptr;
    std::unique_ptr<platform::DynamicLibrary> cicCard_;
};
