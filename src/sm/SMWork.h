#pragma once

// The security-module link: the TCP connection to an encryption machine or
// to a front-end host standing in front of one, its settings and the key
// requests made over it.
class SMWork {
public:
    SMWork();
    virtual ~SMWork();
    SMWork(const SMWork&) = delete;
    SMWork& operator=(const SMWork&) = delete;

    int ConnectToHost();
    int ConnectToHostByParm(const char* ip, int port, int smType, int mode);
    int CloseConnect();
    int SMTypeSet();
    int GetKeyFromSM(const char* keyLengthCode, const char* keyIndex, const char* divData1,
                     const char* divData2, char* keyOut);
    int SetKeyToSM(const char* newIKIndex, const char* aCardCode);
    int GetProcessKey(const char* keyIndex, const char* divData, const char* procData,
                      char* keyOut);
};
