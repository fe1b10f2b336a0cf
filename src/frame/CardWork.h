#pragma once

#include <cstdint>

class Reader;
class ICCard;
class WDICCard;
class SMWork;

// The library's work object: it owns the reader driver, the card driver, a
// generic card object and the security-module link, and keeps the state that
// ties the exported calls together. Every operation returns 1 for success or
// 0 for failure after showing the operator exactly one message.
class CardWork {
public:
    CardWork();
    virtual ~CardWork();
    CardWork(const CardWork&) = delete;
    CardWork& operator=(const CardWork&) = delete;

    // Port, reset and card detection.
    int OpenPort();
    int ClosePort();
    int ReaderReset(std::uint8_t* atrLength, std::uint8_t* atr);
    int ReaderSet();
    int GetResetInfo(const char* serial, char* resetInfoOut);

    // Path selection and file creation.
    int SelectPath(const char* path);
    int CreateDF(int kind, const char* path, const char* fileId, const char* dfName,
                 std::uint16_t size);
    int CreateEF(const char* path, const char* fileId, const char* fileType,
                 const char* fileSize, int option1, const char* option2, int option3,
                 int option4, const char* accessRights);
    int CreateED();
    int CreateResetFile(const char* resetInfo);

    // Card initialisation, key loading, issuing keys.
    int InitCard(const char* masterKey);
    int ClearCard();
    int LoadKey(int keyLen, const char* keyType, const char* keyId, int keyParam1,
                int keyParam2, const char* keyValue, int keyMode, char* masterKey);
    int CreatPubKey(const char* baseData, const char* keySuffix, char* issuingKeyOut);
    int InsertMKey(const std::uint8_t* oldMasterKey, const std::uint8_t* newMasterKey);

    // External authentication.
    int AllAuth(const char* key);
    int ClearAuth(const char* key);
    int SICSEA(const char* keyId, const char* extraByte, const char* key);

    // PINs, files, application block.
    int VeriPIN(const char* pinId, const char* pin);
    int ChangePIN(const char* oldPin, const char* newPin);
    int ReloadPIN(const char* newPin, const char* divData);
    int INUnblock(int unused);
    int ReadEF(int fileKind, const char* position, const char* length, std::uint8_t* dataOut);
    int WriteEF(int fileKind, const char* position, const char* data);
    int AppBlock(const char* path, const char* keyUsage, const char* keyIndex,
                 const char* divData1, const char* divData2, const char* divData3);

    // Purse.
    int GetBalance(const char* purseId, char* balanceOut);
    int AccountLoad(const char* cardKeyIndex, const char* smKeyIndex, const char* amount,
                    const char* dateTime, const char* divData, char* terminalOut,
                    char* counterOut, char* balanceOut, char* tacOut);
    int Consume(const char* cardKeyIndex, const char* amount1, const char* amount2,
                const char* amount3, const char* dateTime, const char* divData,
                char* terminalOut, char* counterOut, char* balanceOut, char* tacMacOut);

    // PSAM.
    int PSAM_External_Auth(const char* keyId, const char* keyUsage, const char* keyIndex,
                           const char* divData1, const char* divData2, const char* divData3,
                           const char* extraByte);
    int PSAM_ReadFile(const char* path, int fileKind, const char* position, const char* length,
                      std::uint8_t* dataOut);

    // Security module, forwarded to the link.
    int ConnectToHost();
    int ConnectToHostByParm(const char* ip, int port, int smType, int mode);
    int CloseConnect();
    int SMTypeSet();
    int GetKeyFromSM(const char* keyLengthCode, const char* keyIndex, const char* divData1,
                     const char* divData2, char* keyOut);
    int SetKeyToSM(const char* newIKIndex, const char* aCardCode);
    int GetProcessKey(const char* keyIndex, const char* divData, const char* procData,
                      char* keyOut);

    // The value of a text as an unsigned number in the given base (2 to 16),
    // either letter case: -1 for a character that is not a digit of the base,
    // for any non-empty text when the base is outside 2 to 16, for a null
    // text, and for a value beyond the int range; 0 for an empty text.
    static int ParseNumber(const char* text, int base);
    // Shows `message` followed by the status word as "0x%x", with the error icon.
    static void ShowError(const char* message, int status);
    // Shows that an operation is not part of this build; returns 0.
    static int NotAvailable(const char* operation);

    // The checks that guard card work, applied in this order.
    enum StateCheck : unsigned {
        kMemoryCardCheck = 1,  // refuses a memory card
        kReaderCheck = 2,      // refuses when no reader is open
        kCardCheck = 4,        // refuses when no card has been reset
        kAllChecks = 7,
    };
    // True when every requested check passes; otherwise shows the first
    // failing check's message and returns false.
    bool PassesChecks(unsigned checks) const;

private:
    // Port and reader settings (src/work/PortOperations.cpp).
    int RunReaderSettings();
    bool WriteReaderSettings();
    void DropReader();

    Reader* reader = nullptr;
    int portHandle = 0;
    char portName[5] = {};
    char readerTypeText[2] = {};
    std::uint8_t memoryCard = 0;
    std::uint8_t workBuffer[1000] = {};
    ICCard* card = nullptr;
    char resetInfo[27] = {};
    WDICCard* genericCard = nullptr;
    SMWork* smWork = nullptr;
};
