#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Reader;
class ICCard;
class WDICCard;
class SMWork;
class Outcome;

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

    // Shows `message` followed by the status word as "0x%x", with the error icon.
    static void ShowError(const char* message, int status);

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
    int OpenReader(int type, const char* port);
    bool WriteReaderSettings();
    void DropReader();

    // Card exchanges of the issuing and authentication operations
    // (src/work/CardExchange.cpp). SendToCard runs a command string on the
    // selected slot and returns the status word; a response buffer, when
    // given, holds 256 bytes.
    int SendToCard(const char* commands, std::uint8_t* responseLength = nullptr,
                   std::uint8_t* response = nullptr);
    // Done when the reader has the hex and DES primitives, else the message.
    Outcome CheckPrimitives() const;
    // GET CHALLENGE of 8 bytes through the card's generic builder;
    // `failureText` reports a refusal with the status word.
    Outcome CardChallenge(std::uint8_t (&challenge)[8], const char* failureText);
    // The CRET 4-byte challenge 80 CC 00 00 04.
    Outcome CretChallenge(std::uint8_t (&challenge)[4]);
    // The CRET key command 84 C6 p1 00 1C: `payloadKey` (16 bytes) under a
    // session key made from the 4-byte challenge with `sessionSource`.
    std::string CretKeyCommand(std::uint8_t p1, const std::uint8_t* sessionSource,
                               const std::uint8_t* payloadKey, const std::uint8_t* challenge);

    // Path selection and file creation without messages of their own
    // (src/work/FileSystemOperations.cpp; ProtectCretFile in CretSteps.cpp).
    Outcome SelectComponents(const char* path);
    Outcome MakeDirectory(int kind, const char* path, const char* fileId, const char* dfName,
                          std::uint16_t size);
    Outcome MakeFile(const char* path, const char* fileId, const char* fileType,
                     const char* fileSize, int option1, const char* option2, int option3,
                     int option4, const char* accessRights);
    Outcome WriteResetFile(const char* info);
    Outcome ProtectCretFile(const char* fileId, const char* accessRights);

    // Card initialisation and key loading (src/work/KeyOperations.cpp; the
    // CRET steps in src/work/CretSteps.cpp).
    Outcome InitialiseCard(const char* masterKey);
    Outcome WriteKey(int keyLen, const char* keyType, const char* keyId, int keyParam1,
                     int keyParam2, const char* keyValue, int keyMode, char* masterKey);
    Outcome BuildAndSendKey(int keyLen, const char* keyType, const char* keyId, int keyParam1,
                            int keyParam2, const char* keyValue, int keyMode,
                            const char* masterKey);
    Outcome PrepareCretKey(const char* keyType, int keyMode, char* masterKey);
    Outcome WriteWatchdataSessionKeyUnderZero(int keyLen, const char* keyType, const char* keyId,
                                              int keyParam1, int keyParam2,
                                              const char* keyValue, int keyMode);
    Outcome ReplaceCretMasterKey(const char* masterKey);
    Outcome WriteCretChallenge(char* masterKey);
    Outcome LoadTecsunMasterKey(const char* masterKey);

    // External authentication (src/work/AuthOperations.cpp; the CRET
    // transport-key check in src/work/CretSteps.cpp). The steps return 1 when the card
    // accepted, 0 when it refused the cryptogram and -1 when the exchange
    // could not be completed; `failure` then holds the message to show.
    int ExternalAuthenticate(const std::uint8_t* key, Outcome& failure);
    int TransportKeyCheck(const std::uint8_t* key, Outcome& failure);
    int SicExternalAuth(const char* keyId, const char* extraByte, const std::uint8_t* cryptogram,
                        const std::uint8_t* challenge);
    int SicseaExchange(const char* keyId, const char* extraByte, const std::uint8_t* key,
                       Outcome& failure);
    Outcome Authenticate(const char* key, bool clearing);
    Outcome AuthenticateWatchdata(const std::uint8_t* key, bool clearing);
    Outcome AuthenticateCret(const std::uint8_t* key, bool clearing);
    Outcome AuthenticateTecsun(const std::uint8_t* key, bool clearing);
    Outcome AuthenticateMingwah(const std::uint8_t* key);

    // Purse transactions (src/work/PurseOperations.cpp; the PSAM steps in
    // src/work/PursePsamSteps.cpp). The arguments have been checked.
    // ReadTerminalNumber resets the PSAM and reads its 6-byte terminal
    // number into `terminal` and `terminalOut` as 12 hex digits.
    Outcome ReadTerminalNumber(char (&terminal)[13], char* terminalOut);
    // Runs a purse command on the card: `failureText` reports a status word
    // other than 9000, `shortText` an answer of fewer than `answerBytes`.
    Outcome RunPurseCommand(const char* commands, const char* failureText,
                            const char* shortText, std::size_t answerBytes,
                            std::uint8_t (&answer)[256]);
    // Runs the command that moves the purse (CREDIT, DEBIT). Once the card
    // has answered 9000, `answerHex` receives as many of the first
    // `answerBytes` answer bytes as the card gave, as hex digits and a NUL,
    // and a shorter answer gives `shortText`.
    Outcome RunCommittingCommand(const char* commands, const char* failureText,
                                 const char* shortText, std::size_t answerBytes,
                                 char* answerHex);
    Outcome LoadPurse(const char* cardKeyIndex, const char* smKeyIndex, const char* amount,
                      const char* dateTime, const char* divData, char* terminalOut,
                      char* counterOut, char* balanceOut, char* tacOut);
    // The process key of a load, from the security module, for the card's
    // answer to INITIALIZE FOR LOAD.
    Outcome LoadProcessKey(const char* smKeyIndex, const char* divData,
                           const std::uint8_t* initAnswer, std::uint8_t (&processKey)[8]);
    Outcome PurchaseFromPurse(const char* cardKeyIndex, const char* const (&amounts)[3],
                              const char* dateTime, const char* divData, char* terminalOut,
                              char* counterOut, char* balanceOut, char* tacMacOut);
    // The PSAM's MAC1 of a purchase (80 70) over the 36 data bytes given as
    // hex: its transaction serial number and MAC1, 8 hex digits each.
    Outcome PsamPurchaseMac(const std::string& dataHex, char (&serial)[9], char (&mac1)[9]);
    // The PSAM's check of the card's MAC2 (80 72), 8 hex digits.
    Outcome PsamCheckMac2(const char* mac2);

    // Cardholder and PSAM operations (src/work/PsamOperations.cpp,
    // CardholderOperations.cpp, PinOperations.cpp, MemoryCardSteps.cpp).
    // Runs a command string that a generic builder made (`built` false when
    // the builder is missing or refused): a refusal gives `failureText` and
    // the status word.
    Outcome RunGeneric(bool built, const char* command, const char* failureText,
                       std::uint8_t* responseLength = nullptr, std::uint8_t* response = nullptr);
    // Selects the user-card slot, then shows the outcome's message: the
    // end of every operation that may have switched to the PSAM.
    int BackOnUserCard(const Outcome& outcome);
    // The key usage (its level), key index and the factors the level needs.
    static Outcome CheckPsamKey(const char* keyUsage, const char* keyIndex, const char* divData1,
                                const char* divData2, const char* divData3);
    // The PSAM's key set-up BF DE as a command string of its own, for texts
    // that passed CheckPsamKey; unused factors may be null.
    std::string DiversifyCommand(const char* keyUsage, const char* keyIndex,
                                 const char* divData1, const char* divData2,
                                 const char* divData3, const std::uint8_t* challenge);
    // Sends BF DE on the PSAM slot; the PSAM then holds the working key.
    Outcome PSAMDiversify(const char* keyUsage, const char* keyIndex, const char* divData1,
                          const char* divData2, const char* divData3,
                          const std::uint8_t* challenge);
    // Runs a PSAM computation and takes the first `answerLength` answer bytes.
    Outcome PsamCompute(const std::string& commands, const char* failureText,
                        std::size_t answerLength, std::uint8_t* answer);
    Outcome PsamExternalAuthSteps(const char* keyId, const char* keyUsage, const char* keyIndex,
                                  const char* divData1, const char* divData2,
                                  const char* divData3, const char* extraByte);
    Outcome ReadPsamFile(const char* path, int fileKind, const char* position,
                         const char* length, std::uint8_t* dataOut);
    Outcome AppBlockSteps(const char* path, const char* keyUsage, const char* keyIndex,
                          const char* divData1, const char* divData2, const char* divData3);
    Outcome ComputeUnderReloadKey(const std::string& diversifyCommand,
                                  const std::string& computeCommand, const char* failureText,
                                  std::size_t answerLength, std::uint8_t* answer);
    Outcome ReloadPinSteps(const char* newPin, const char* divData);
    Outcome UnblockSteps();
    void WakeMemoryCard();
    Outcome MemoryVerify(const char* pin);
    Outcome MemoryChangePin(const char* oldPin, const char* newPin);
    Outcome MemoryRead(const char* position, const char* length, std::uint8_t* dataOut);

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
