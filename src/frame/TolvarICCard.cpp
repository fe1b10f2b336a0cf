// The library's entry points. The one application object lives from load to
// unload and holds the work object; every export forwards its arguments
// unchanged to the work object and returns its result unchanged.
#include "TolvarICCard.h"

#include <memory>

#include "frame/CardWork.h"
#include "platform/CallbackFrontEnd.h"
#include "platform/OperatorUi.h"

#define TOLVAR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class TolvarApp {
public:
    CardWork work;
};

TolvarApp theApp;

}  // namespace

TOLVAR_EXPORT int AccountLoad(const char* cardKeyIndex, const char* smKeyIndex, const char* amount,
                              const char* dateTime, const char* divData, char* terminalOut,
                              char* counterOut, char* balanceOut, char* tacOut)
{
    return theApp.work.AccountLoad(cardKeyIndex, smKeyIndex, amount, dateTime, divData,
                                   terminalOut, counterOut, balanceOut, tacOut);
}

TOLVAR_EXPORT int AllAuth(const char* key) { return theApp.work.AllAuth(key); }

TOLVAR_EXPORT int AppBlock(const char* path, const char* keyUsage, const char* keyIndex,
                           const char* divData1, const char* divData2, const char* divData3)
{
    return theApp.work.AppBlock(path, keyUsage, keyIndex, divData1, divData2, divData3);
}

TOLVAR_EXPORT int ChangePIN(const char* oldPin, const char* newPin)
{
    return theApp.work.ChangePIN(oldPin, newPin);
}

TOLVAR_EXPORT int ClearAuth(const char* key) { return theApp.work.ClearAuth(key); }

TOLVAR_EXPORT int ClearCard(void) { return theApp.work.ClearCard(); }

TOLVAR_EXPORT int CloseConnect(void) { return theApp.work.CloseConnect(); }

TOLVAR_EXPORT int ClosePort(void) { return theApp.work.ClosePort(); }

TOLVAR_EXPORT int ConnectToHost(void) { return theApp.work.ConnectToHost(); }

TOLVAR_EXPORT int ConnectToHostByParm(const char* ip, int port, int smType, int mode)
{
    return theApp.work.ConnectToHostByParm(ip, port, smType, mode);
}

TOLVAR_EXPORT int Consume(const char* cardKeyIndex, const char* amount1, const char* amount2,
                          const char* amount3, const char* dateTime, const char* divData,
                          char* terminalOut, char* counterOut, char* balanceOut, char* tacMacOut)
{
    return theApp.work.Consume(cardKeyIndex, amount1, amount2, amount3, dateTime, divData,
                               terminalOut, counterOut, balanceOut, tacMacOut);
}

TOLVAR_EXPORT int CreatPubKey(const char* baseData, const char* keySuffix, char* issuingKeyOut)
{
    return theApp.work.CreatPubKey(baseData, keySuffix, issuingKeyOut);
}

TOLVAR_EXPORT int CreateDF(int kind, const char* path, const char* fileId, const char* dfName,
                           unsigned short size)
{
    return theApp.work.CreateDF(kind, path, fileId, dfName, size);
}

TOLVAR_EXPORT int CreateED(void) { return theApp.work.CreateED(); }

TOLVAR_EXPORT int CreateEF(const char* path, const char* fileId, const char* fileType,
                           const char* fileSize, int option1, const char* option2, int option3,
                           int option4, const char* accessRights)
{
    return theApp.work.CreateEF(path, fileId, fileType, fileSize, option1, option2, option3,
                                option4, accessRights);
}

TOLVAR_EXPORT int CreateResetFile(const char* resetInfo)
{
    return theApp.work.CreateResetFile(resetInfo);
}

TOLVAR_EXPORT int GetBalance(const char* purseId, char* balanceOut)
{
    return theApp.work.GetBalance(purseId, balanceOut);
}

TOLVAR_EXPORT int GetKeyFromSM(const char* keyLengthCode, const char* keyIndex,
                               const char* divData1, const char* divData2, char* keyOut)
{
    return theApp.work.GetKeyFromSM(keyLengthCode, keyIndex, divData1, divData2, keyOut);
}

TOLVAR_EXPORT int GetResetInfo(const char* serial, char* resetInfoOut)
{
    return theApp.work.GetResetInfo(serial, resetInfoOut);
}

TOLVAR_EXPORT int INUnblock(int unused) { return theApp.work.INUnblock(unused); }

TOLVAR_EXPORT int InitCard(const char* masterKey) { return theApp.work.InitCard(masterKey); }

TOLVAR_EXPORT int InsertMKey(const unsigned char* oldMasterKey, const unsigned char* newMasterKey)
{
    return theApp.work.InsertMKey(oldMasterKey, newMasterKey);
}

TOLVAR_EXPORT int LoadKey(int keyLen, const char* keyType, const char* keyId, int keyParam1,
                          int keyParam2, const char* keyValue, int keyMode, char* masterKey)
{
    return theApp.work.LoadKey(keyLen, keyType, keyId, keyParam1, keyParam2, keyValue, keyMode,
                               masterKey);
}

TOLVAR_EXPORT int OpenPort(void) { return theApp.work.OpenPort(); }

TOLVAR_EXPORT int PSAM_External_Auth(const char* keyId, const char* keyUsage,
                                     const char* keyIndex, const char* divData1,
                                     const char* divData2, const char* divData3,
                                     const char* extraByte)
{
    return theApp.work.PSAM_External_Auth(keyId, keyUsage, keyIndex, divData1, divData2,
                                          divData3, extraByte);
}

TOLVAR_EXPORT int PSAM_ReadFile(const char* path, int fileKind, const char* position,
                                const char* length, unsigned char* dataOut)
{
    return theApp.work.PSAM_ReadFile(path, fileKind, position, length, dataOut);
}

TOLVAR_EXPORT int ReadEF(int fileKind, const char* position, const char* length,
                         unsigned char* dataOut)
{
    return theApp.work.ReadEF(fileKind, position, length, dataOut);
}

TOLVAR_EXPORT int ReaderReset(unsigned char* atrLength, unsigned char* atr)
{
    return theApp.work.ReaderReset(atrLength, atr);
}

TOLVAR_EXPORT int ReaderSet(void) { return theApp.work.ReaderSet(); }

TOLVAR_EXPORT int ReloadPIN(const char* newPin, const char* divData)
{
    return theApp.work.ReloadPIN(newPin, divData);
}

TOLVAR_EXPORT int SICSEA(const char* keyId, const char* extraByte, const char* key)
{
    return theApp.work.SICSEA(keyId, extraByte, key);
}

TOLVAR_EXPORT int SMTypeSet(void) { return theApp.work.SMTypeSet(); }

TOLVAR_EXPORT int SelectPath(const char* path) { return theApp.work.SelectPath(path); }

TOLVAR_EXPORT int SetKeyToSM(const char* newIKIndex, const char* aCardCode)
{
    return theApp.work.SetKeyToSM(newIKIndex, aCardCode);
}

TOLVAR_EXPORT int VeriPIN(const char* pinId, const char* pin)
{
    return theApp.work.VeriPIN(pinId, pin);
}

TOLVAR_EXPORT int WriteEF(int fileKind, const char* position, const char* data)
{
    return theApp.work.WriteEF(fileKind, position, data);
}

TOLVAR_EXPORT int TolvarSetOperatorUi(const TolvarOperatorUi* ui)
{
    if (ui == nullptr || ui->messageBox == nullptr) {
        platform::OperatorUi::SetFrontEnd(nullptr);
        return ui == nullptr ? 1 : 0;
    }
    platform::OperatorUi::SetFrontEnd(std::make_unique<platform::CallbackFrontEnd>(*ui));
    return 1;
}

TOLVAR_EXPORT const char* TolvarVersion(void) { return TOLVAR_VERSION; }
