// The library's entry points. The one application object lives from load to
// unload and holds the work object; every export forwards its arguments
// unchanged to the work object, through the export guard, and returns its
// result unchanged.
#include "TolvarICCard.h"

#include <memory>

#include "frame/ExportGuard.h"
#include "platform/CallbackFrontEnd.h"
#include "platform/OperatorUi.h"
#include "work/CardWork.h"

// Gives every entry point C linkage, so the host finds it by its bare name, and default
// visibility, so it is exported even when the build hides symbols by default.
#define TOLVAR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Its only member is the work object, so the work object's constructor and destructor run during
// the library's static initialisation and teardown.
class TolvarApp {
public:
    CardWork work;
};

// The one instance every export reaches through Serve; CardWork cannot be copied, so all session
// state stays here between calls.
TolvarApp theApp;

// Runs one operation of the work object: one call at a time, and nothing
// thrown reaches the host.
template <typename... Parameters, typename... Arguments>
int Serve(int (CardWork::*operation)(Parameters...), Arguments... arguments)
{
    // The lambda takes the arguments by reference: Run calls it before returning, so Serve's
    // copies outlive it. Parameters come from the member pointer and Arguments from the call site,
    // so each export's types need only convert, not match. A nested call or an exception makes Run
    // return 0 instead of the operation's result.
    return ExportGuard::Run([&] { return (theApp.work.*operation)(arguments...); });
}

}  // namespace

// The nine arguments go in CardWork::AccountLoad's own order; Serve matches them by position only,
// so two swapped pointers of the same type would still compile.
TOLVAR_EXPORT int AccountLoad(const char* cardKeyIndex, const char* smKeyIndex, const char* amount,
                              const char* dateTime, const char* divData, char* terminalOut,
                              char* counterOut, char* balanceOut, char* tacOut)
{
    return Serve(&CardWork::AccountLoad, cardKeyIndex, smKeyIndex, amount, dateTime, divData,
                 terminalOut, counterOut, balanceOut, tacOut);
}

TOLVAR_EXPORT int AllAuth(const char* key) { return Serve(&CardWork::AllAuth, key); }

TOLVAR_EXPORT int AppBlock(const char* path, const char* keyUsage, const char* keyIndex,
                           const char* divData1, const char* divData2, const char* divData3)
{
    return Serve(&CardWork::AppBlock, path, keyUsage, keyIndex, divData1, divData2, divData3);
}

TOLVAR_EXPORT int ChangePIN(const char* oldPin, const char* newPin)
{
    return Serve(&CardWork::ChangePIN, oldPin, newPin);
}

TOLVAR_EXPORT int ClearAuth(const char* key) { return Serve(&CardWork::ClearAuth, key); }

// Exports without arguments pass only the member pointer, and Serve's Arguments pack is then
// empty.
TOLVAR_EXPORT int ClearCard(void) { return Serve(&CardWork::ClearCard); }

TOLVAR_EXPORT int CloseConnect(void) { return Serve(&CardWork::CloseConnect); }

TOLVAR_EXPORT int ClosePort(void) { return Serve(&CardWork::ClosePort); }

TOLVAR_EXPORT int ConnectToHost(void) { return Serve(&CardWork::ConnectToHost); }

TOLVAR_EXPORT int ConnectToHostByParm(const char* ip, int port, int smType, int mode)
{
    return Serve(&CardWork::ConnectToHostByParm, ip, port, smType, mode);
}

TOLVAR_EXPORT int Consume(const char* cardKeyIndex, const char* amount1, const char* amount2,
                          const char* amount3, const char* dateTime, const char* divData,
                          char* terminalOut, char* counterOut, char* balanceOut, char* tacMacOut)
{
    return Serve(&CardWork::Consume, cardKeyIndex, amount1, amount2, amount3, dateTime, divData,
                 terminalOut, counterOut, balanceOut, tacMacOut);
}

TOLVAR_EXPORT int CreatPubKey(const char* baseData, const char* keySuffix, char* issuingKeyOut)
{
    return Serve(&CardWork::CreatPubKey, baseData, keySuffix, issuingKeyOut);
}

// The host's unsigned short becomes the work object's std::uint16_t when the member is called.
TOLVAR_EXPORT int CreateDF(int kind, const char* path, const char* fileId, const char* dfName,
                           unsigned short size)
{
    return Serve(&CardWork::CreateDF, kind, path, fileId, dfName, size);
}

TOLVAR_EXPORT int CreateED(void) { return Serve(&CardWork::CreateED); }

TOLVAR_EXPORT int CreateEF(const char* path, const char* fileId, const char* fileType,
                           const char* fileSize, int option1, const char* option2, int option3,
                           int option4, const char* accessRights)
{
    return Serve(&CardWork::CreateEF, path, fileId, fileType, fileSize, option1, option2, option3,
                 option4, accessRights);
}

TOLVAR_EXPORT int CreateResetFile(const char* resetInfo)
{
    return Serve(&CardWork::CreateResetFile, resetInfo);
}

TOLVAR_EXPORT int GetBalance(const char* purseId, char* balanceOut)
{
    return Serve(&CardWork::GetBalance, purseId, balanceOut);
}

TOLVAR_EXPORT int GetKeyFromSM(const char* keyLengthCode, const char* keyIndex,
                               const char* divData1, const char* divData2, char* keyOut)
{
    return Serve(&CardWork::GetKeyFromSM, keyLengthCode, keyIndex, divData1, divData2, keyOut);
}

TOLVAR_EXPORT int GetResetInfo(const char* serial, char* resetInfoOut)
{
    return Serve(&CardWork::GetResetInfo, serial, resetInfoOut);
}

// The int is forwarded even though the work object's parameter is named unused.
TOLVAR_EXPORT int INUnblock(int unused) { return Serve(&CardWork::INUnblock, unused); }

TOLVAR_EXPORT int InitCard(const char* masterKey) { return Serve(&CardWork::InitCard, masterKey); }

// The master keys arrive as raw bytes, through unsigned char pointers that match
// CardWork::InsertMKey's std::uint8_t parameters.
TOLVAR_EXPORT int InsertMKey(const unsigned char* oldMasterKey, const unsigned char* newMasterKey)
{
    return Serve(&CardWork::InsertMKey, oldMasterKey, newMasterKey);
}

TOLVAR_EXPORT int LoadKey(int keyLen, const char* keyType, const char* keyId, int keyParam1,
                          int keyParam2, const char* keyValue, int keyMode, char* masterKey)
{
    return Serve(&CardWork::LoadKey, keyLen, keyType, keyId, keyParam1, keyParam2, keyValue,
                 keyMode, masterKey);
}

TOLVAR_EXPORT int OpenPort(void) { return Serve(&CardWork::OpenPort); }

TOLVAR_EXPORT int PSAM_External_Auth(const char* keyId, const char* keyUsage,
                                     const char* keyIndex, const char* divData1,
                                     const char* divData2, const char* divData3,
                                     const char* extraByte)
{
    return Serve(&CardWork::PSAM_External_Auth, keyId, keyUsage, keyIndex, divData1, divData2,
                 divData3, extraByte);
}

// PSAM_ReadFile takes a path ahead of the kind, position and length that ReadEF takes, so the two
// are not interchangeable by argument order.
TOLVAR_EXPORT int PSAM_ReadFile(const char* path, int fileKind, const char* position,
                                const char* length, unsigned char* dataOut)
{
    return Serve(&CardWork::PSAM_ReadFile, path, fileKind, position, length, dataOut);
}

TOLVAR_EXPORT int ReadEF(int fileKind, const char* position, const char* length,
                         unsigned char* dataOut)
{
    return Serve(&CardWork::ReadEF, fileKind, position, length, dataOut);
}

TOLVAR_EXPORT int ReaderReset(unsigned char* atrLength, unsigned char* atr)
{
    return Serve(&CardWork::ReaderReset, atrLength, atr);
}

TOLVAR_EXPORT int ReaderSet(void) { return Serve(&CardWork::ReaderSet); }

TOLVAR_EXPORT int ReloadPIN(const char* newPin, const char* divData)
{
    return Serve(&CardWork::ReloadPIN, newPin, divData);
}

TOLVAR_EXPORT int SICSEA(const char* keyId, const char* extraByte, const char* key)
{
    return Serve(&CardWork::SICSEA, keyId, extraByte, key);
}

TOLVAR_EXPORT int SMTypeSet(void) { return Serve(&CardWork::SMTypeSet); }

TOLVAR_EXPORT int SelectPath(const char* path) { return Serve(&CardWork::SelectPath, path); }

TOLVAR_EXPORT int SetKeyToSM(const char* newIKIndex, const char* aCardCode)
{
    return Serve(&CardWork::SetKeyToSM, newIKIndex, aCardCode);
}

TOLVAR_EXPORT int VeriPIN(const char* pinId, const char* pin)
{
    return Serve(&CardWork::VeriPIN, pinId, pin);
}

TOLVAR_EXPORT int WriteEF(int fileKind, const char* position, const char* data)
{
    return Serve(&CardWork::WriteEF, fileKind, position, data);
}

// Under the guard too: the front end is never replaced while another
// thread's call is using it, nor from inside one of its own callbacks.
TOLVAR_EXPORT int TolvarSetOperatorUi(const TolvarOperatorUi* ui)
{
    // There are three cases. A null ui clears the front end and returns 1. A ui with no messageBox
    // also clears it but returns 0. Any other ui replaces the front end with a CallbackFrontEnd
    // built from *ui and returns 1.
    return ExportGuard::Run([ui] {
        if (ui == nullptr || ui->messageBox == nullptr) {
            platform::OperatorUi::SetFrontEnd(nullptr);
            return ui == nullptr ? 1 : 0;
        }
        // The new front end is made before SetFrontEnd is called, so a throwing constructor leaves
        // the old one in place, and Run returns 0 after showing the internal-error text.
        platform::OperatorUi::SetFrontEnd(std::make_unique<platform::CallbackFrontEnd>(*ui));
        return 1;
    });
}

// Stays outside the guard: it reads no shared state and returns TOLVAR_VERSION directly, so it
// answers even from inside an operator-UI callback, where the guarded exports are refused.
TOLVAR_EXPORT const char* TolvarVersion(void) { return TOLVAR_VERSION; }
