#pragma once

#include <memory>

#include "card/ICCard.h"
#include "platform/DynamicLibrary.h"
#include "tedll/tedll.h"

// Card driver of the TECSUN family, over its COS library "TEdll.dll". This
// COS reserves each directory's space from a fixed table keyed by the
// directory's identifier, numbers its file access modes 0 to 4 and needs no
// directory-finishing step.
class TEICCard final : public ICCard {
public:
    TEICCard();
    ~TEICCard() override;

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
    std::uint16_t GetCardType() override { return kCardTecsun; }

    // The space this COS reserves for a directory: by identifier when the
    // identifier has its own size, else by kind (0 MF, 1 DDF, 2 DF); 0 when
    // neither gives one.
    static std::uint16_t DirectorySize(int kind, const char* fileId);

private:
    TE_Del_CardFn Del_Card = nullptr;
    TE_Create_DFFn Create_DF = nullptr;
    TE_Create_EFFn Create_EF = nullptr;
    TE_Write_KEYFn Write_KEY = nullptr;
    TE_Create_ResetFn Create_Reset = nullptr;
    TE_Create_EDFn Create_ED = nullptr;
    std::unique_ptr<platform::DynamicLibrary> teDll_;
};
