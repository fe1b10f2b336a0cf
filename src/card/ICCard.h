#pragma once

#include <cstdint>
#include <memory>

#include "genecos/genecos.h"
#include "platform/DynamicLibrary.h"

// Driver codes returned by GetCardType: two ASCII letters, the first in the high byte.
constexpr std::uint16_t kCardWatchdata = 0x5744;  // "WD"
constexpr std::uint16_t kCardMingwah = 0x4D57;    // "MW"
constexpr std::uint16_t kCardCret = 0x4352;       // "CR"
constexpr std::uint16_t kCardTecsun = 0x5445;     // "TE"

// The abstract card driver: a builder of command strings for one card
// operating system. It never talks to the reader; the card work sends what
// it builds. The generic builders of the "genecos" library are shared by
// every card; the seven issuing operations differ per family. They have no
// defaults: every family builds all seven through its own maker's library,
// whose functions each driver looks up under that library's own types, so
// the drivers' like-looking declarations and look-up lists are on purpose.
class ICCard {
public:
    ICCard();
    virtual ~ICCard();
    ICCard(const ICCard&) = delete;
    ICCard& operator=(const ICCard&) = delete;

    // Each returns 0 when it wrote a command string into cmdOut (1000 bytes).
    virtual int DelCardCmd(char* cmdOut) = 0;
    virtual int CreateDFCmd(int kind, const char* fileId, const char* dfName,
                            std::uint16_t size, char* cmdOut) = 0;
    virtual int CreateEFCmd(const char* fileType, const char* fileSize, const char* fileId,
                            int option1, const char* option2, int option3, int option4,
                            const char* accessRights, char* cmdOut) = 0;
    virtual int WriteKeyCmd(int keyLen, const char* keyType, const char* keyId, int keyParam1,
                            int keyParam2, const char* keyValue, int keyMode,
                            const char* masterKey, char* cmdOut) = 0;
    virtual int CreateResetCmd(const char* resetInfo, char* cmdOut) = 0;
    virtual int CreateEDCmd(char* cmdOut) = 0;
    virtual std::uint16_t GetCardType() = 0;

    // The card operating system's version text ("2.9", "1.1", ...), set by the reset.
    char COSVersion[5] = {};

    // Generic builders; null when the library or the name is missing.
    Get_RandFn Get_Rand = nullptr;
    Veri_PINFn Veri_PIN = nullptr;
    Ex_AuthFn Ex_Auth = nullptr;
    Inter_AuthFn Inter_Auth = nullptr;
    Select_FileFn Select_File = nullptr;
    Read_BinaFn Read_Bina = nullptr;
    Update_BinaFn Update_Bina = nullptr;
    Read_RecFn Read_Rec = nullptr;
    Update_RecFn Update_Rec = nullptr;
    Card_BlockFn Card_Block = nullptr;
    App_BlockFn App_Block = nullptr;
    Change_PINFn Change_PIN = nullptr;
    Reload_PINFn Reload_PIN = nullptr;
    Init_LoadFn Init_Load = nullptr;
    Credit_LoadFn Credit_Load = nullptr;
    Init_PurchaseFn Init_Purchase = nullptr;
    Debit_PurchaseFn Debit_Purchase = nullptr;
    Get_BalanceFn Get_Balance = nullptr;
    Get_StartDayFn Get_StartDay = nullptr;

private:
    std::unique_ptr<platform::DynamicLibrary> genecos_;
};
