// The security-module operations belong to the link; the work object only forwards them.
#include "sm/SMWork.h"
#include "work/CardWork.h"

// Each forwarder dereferences smWork without a check, so the link object has to exist before any
// of them is called; its return code comes back unchanged.
int CardWork::ConnectToHost() { return smWork->ConnectToHost(); }

int CardWork::ConnectToHostByParm(const char* ip, int port, int smType, int mode)
{
    return smWork->ConnectToHostByParm(ip, port, smType, mode);
}

int CardWork::CloseConnect() { return smWork->CloseConnect(); }

int CardWork::SMTypeSet() { return smWork->SMTypeSet(); }

int CardWork::GetKeyFromSM(const char* keyLengthCode, const char* keyIndex, const char* divData1,
                           const char* divData2, char* keyOut)
{
    // keyOut belongs to the caller and is handed on for the link to fill; no buffer size travels
    // with it.
    return smWork->GetKeyFromSM(keyLengthCode, keyIndex, divData1, divData2, keyOut);
}

int CardWork::SetKeyToSM(const char* newIKIndex, const char* aCardCode)
{
    return smWork->SetKeyToSM(newIKIndex, aCardCode);
}

int CardWork::GetProcessKey(const char* keyIndex, const char* divData, const char* procData,
                            char* keyOut)
{
    return smWork->GetProcessKey(keyIndex, divData, procData, keyOut);
}
