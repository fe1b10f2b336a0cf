#pragma once

#include <cstddef>
#include <memory>

#include "card/ICCard.h"
#include "cret_cos/cret_cos.h"
#include "platform/DynamicLibrary.h"
#include "wdcrwv/wdcrwv.h"

// Card driver of the CRET family, over its COS library "CRET_COS.dll".
// That library returns its commands as byte batches, which the driver turns
// into command strings. Two COS versions are served ("1.1" and "1.2", from
// COSVersion); they differ in directory and key-file creation. Keys are
// installed under protection: the driver encrypts each key with its
// attributes and MACs it under a transport key derived from the protecting
// key and the card's challenge, with the Watchdata primitives.
class CRICCard final : public ICCard {
public:
    CRICCard();
    ~CRICCard() override;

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
    std::uint16_t GetCardType() override { return kCardCret; }

private:
    bool HavePrimitives() const;
    // Reads `digits` hex digits of `text` from position `from` into bytes;
    // false when the text is shorter or holds a character that is not hex.
    bool ReadHex(const char* text, std::size_t from, std::size_t digits,
                 unsigned char* bytesOut) const;
    // The maker's result: when 0, the batch is written into cmdOut as a
    // command string; otherwise (or when the batch is malformed) nothing is
    // written and the result is non-zero.
    int Emit(int result, const unsigned char* batch, std::size_t batchSize, char* cmdOut) const;
    int InstallKey(int keyLen, const char* keyType, const char* keyId, int keyParam1,
                   int keyParam2, const char* keyValue, const char* masterKey,
                   char* cmdOut) const;
    int CreatePin(int keyLen, int keyParam2, const char* keyValue, char* cmdOut) const;
    bool KeyIdentifier(const char* keyType, const char* keyId, unsigned char& id) const;
    bool SealKey(const unsigned char* protectingKey, const unsigned char* challenge,
                 const unsigned char* header, const unsigned char* plain, std::size_t plainSize,
                 unsigned char* encrypted, unsigned char* mac) const;
    int CreateKeyFileCmd(const unsigned char* fid, unsigned q, char* cmdOut) const;

    CRET_Del_CardFn Del_Card = nullptr;
    CRET_Create_DFFn Create_DF = nullptr;
    CRET_Create_EFFn Create_EF = nullptr;
    CRET_Create_ResetFn Create_Reset = nullptr;
    CRET_Create_EDFn Create_ED = nullptr;
    // Looked up and never called: the card work composes these commands.
    CRET_cret_update_transkeyFn cret_update_transkey = nullptr;
    CRET_cret_get_challenge0Fn cret_get_challenge0 = nullptr;
    CRET_cret_check_transkeyFn cret_check_transkey = nullptr;
    CRET_cret_create_keyFn cret_create_key = nullptr;
    CRET_cret_install_keyFn cret_install_key = nullptr;
    CRET_cret_get_key_attributesFn cret_get_key_attributes = nullptr;
    CRET_cret_create_pinFn cret_create_pin = nullptr;
    std::unique_ptr<platform::DynamicLibrary> cretCos_;

    // The Watchdata primitives, from "wdcrwv.dll"; null when it did not load.
    CHexToBinFn CHexToBin = nullptr;
    BinToCHexFn BinToCHex = nullptr;
    SingleDESFn SingleDES = nullptr;
    TripleDESFn TripleDES = nullptr;
    SingleMACFn SingleMAC = nullptr;
    std::unique_ptr<platform::DynamicLibrary> primitives_;
};
