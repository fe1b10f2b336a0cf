/*
 * Declares the Watchdata driver. The constructor loads the COS library and, only when it loaded,
 * looks up its six command builders into the function pointers below. Each command method forwards
 * to its pointer and answers the driver's not-built result when that pointer stayed null. The MF,
 * the finishing kinds and an application-level unblock key produce nothing to send.
 */
#pragma once

#include <memory>

#include "card/ICCard.h"
#include "qtzcos/qtzcos.h"

// Card driver of the Watchdata family, over the Watchdata COS library.
class WDICCard final : public ICCard {
public:
    WDICCard();
    ~WDICCard() override;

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
    std::uint16_t GetCardType() override { return kCardWatchdata; }

private:
    Del_CardFn Del_Card = nullptr;
    Create_DFFn Create_DF = nullptr;
    Create_EFFn Create_EF = nullptr;
    Write_KEYFn Write_KEY = nullptr;
    Create_ResetFn Create_Reset = nullptr;
    Create_EDFn Create_ED = nullptr;
    // Owns the loaded library, and the function pointers above point into it, so they are usable
    // only while it stays loaded.
    std::unique_ptr<platform::DynamicLibrary> qtzcos_;
};
