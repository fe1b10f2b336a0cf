#pragma once

#include <memory>

#include "card/ICCard.h"
#include "platform/DynamicLibrary.h"

// Card driver of the Mingwah family, over its COS library "CICCard.dll".
// The issuing builders are not part of this build yet: each builds nothing
// and returns a non-zero result, which the issuing operations treat as "no
// command". The generic builders of the base serve this family already.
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
    std::unique_ptr<platform::DynamicLibrary> cicCard_;
};
