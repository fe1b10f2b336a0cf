#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/TcpClient.h"
#include "wdcrwv/wdcrwv.h"

namespace platform {
class DynamicLibrary;
}

// The security-module link: the TCP connection to an encryption machine
// ("加密机", models "三零所" and "五十六所") or to a front-end host ("前置机")
// standing in front of one, its settings in section SM of the settings file,
// and the key requests made over it. Every operation returns 1 for success
// or 0 for failure after showing the operator the failure.
class SMWork {
public:
    SMWork();
    virtual ~SMWork();
    SMWork(const SMWork&) = delete;
    SMWork& operator=(const SMWork&) = delete;

    // Connection and settings.
    int ConnectToHost();
    int ConnectToHostByParm(const char* ip, int port, int smType, int mode);
    int CloseConnect();
    int SMTypeSet();

    // Key requests.
    int GetKeyFromSM(const char* keyLengthCode, const char* keyIndex, const char* divData1,
                     const char* divData2, char* keyOut);
    int SetKeyToSM(const char* newIKIndex, const char* aCardCode);
    int GetProcessKey(const char* keyIndex, const char* divData, const char* procData,
                      char* keyOut);

    // The 5-digit key location text by which a "五十六所" request addresses
    // the key of `keyIndex` (hex text; not hex gives "00000").
    static std::string KeyLocation(const char* keyIndex);

    // Encryption-machine models and connection modes.
    static constexpr int kModel30 = 1;        // "三零所"
    static constexpr int kModel56 = 2;        // "五十六所"
    static constexpr int kViaFrontEnd = 1;    // "前置机"
    static constexpr int kDirect = 2;         // "加密机"
    static constexpr std::size_t kMessageSize = 256;

private:
    // Settings.
    int LoadSettings();
    int RunSetupDialog();
    bool WriteSettings() const;
    bool SettingsAreValid(int port) const;

    // Connection.
    using AnswerLength = platform::TcpClient::AnswerLength;
    int Connect();
    int Reopen();
    bool Connected() const { return sock.IsOpen() || reopen_; }
    int FetchIk();
    static std::size_t IkAnswerLength(const std::uint8_t* received, std::size_t count);
    int SendRequest(const std::uint8_t* request, int length);
    int ReceiveResponse(std::uint8_t* response, int& responseLength, const AnswerLength& length);
    int Exchange(const std::uint8_t* request, int length, std::uint8_t* response,
                 int& responseLength, const AnswerLength& answerLength);
    int Transact(const std::uint8_t* request, int length, std::uint8_t* response,
                 int& responseLength, const AnswerLength& answerLength);

    // A key request: the exchange, then the check of the answer, of which
    // the step reads the first `answerLength` bytes.
    int Ask(const std::uint8_t* request, int length, std::uint8_t* response,
            int& responseLength, int answerLength);
    int Ask(const std::string& request, std::uint8_t* response, int& responseLength,
            int answerLength);

    // Responses.
    bool HeaderIsGood(const std::uint8_t* response, int responseLength) const;
    std::size_t NeededLength(const std::uint8_t* received, std::size_t count,
                             int answerLength) const;
    int CheckResponse(const std::uint8_t* response, int responseLength,
                      int requiredLength) const;
    int RefuseResponse() const;

    // Shows `message` and returns false unless `valid`.
    static bool Require(bool valid, const char* message);
    // A key whose check value or MAC does not match: the message, and 0.
    static int RefuseMac();

    // The steps of the "三零所" key requests.
    int PutFactors30(std::uint8_t* request, int at, const char* divData1, const char* divData2);
    int AskKey8From30(const std::uint8_t* index, const char* divData1, const char* divData2,
                      std::uint8_t* key, std::uint8_t* checkValue);
    int AskKey16From30(const std::uint8_t* index, const char* divData1, const char* divData2,
                       std::uint8_t* key, std::uint8_t* checkValue);
    bool CheckValueMatches30(const std::uint8_t* key, const std::uint8_t* checkValue) const;

    // The steps of the "五十六所" key requests and of a new IK.
    std::string KeyRequest56(const char* keyLengthCode, const char* keyIndex,
                             const char* divData1, const char* divData2) const;
    int PrepareWorkKey56();
    void KeepIk(char index, const std::string& value);
    bool MaySetIk(const char* newIKIndex, const char* aCardCode);
    int ReceiveNewIk(char index, const char* aCardCode, std::string& ikHex);
    int StoreIk(char index, const std::string& ikHex);

    // Key requests of each model.
    int GetKey30(int keyCount, const char* keyIndex, const char* divData1,
                 const char* divData2, char* keyOut);
    int GetKey56(const char* keyLengthCode, const char* keyIndex, const char* divData1,
                 const char* divData2, char* keyOut);
    int GetProcessKey30(const char* keyIndex, const char* divData, const char* procData,
                        char* keyOut);
    int GetProcessKey56(const char* keyIndex, const char* divData, const char* procData,
                        char* keyOut);
    int LoadIkFromSettings();
    int ReadKeyAnswer56(const std::uint8_t* response, int responseLength,
                        const std::uint8_t* macKey, std::string& payloadHex,
                        std::uint8_t* payload, int& payloadLength);
    bool HavePrimitives() const;
    bool RefuseModel() const;

    platform::TcpClient sock;
    // The host's connection is open, but a failed exchange closed the
    // socket: the next request opens it again.
    bool reopen_ = false;
    int smType;
    int linkMode;
    char hostIP[16];
    int hostPort;
    char ikValue[256];
    std::uint8_t workKey[256];
    char ikIndex[2];
    char linkKey[17];

    // The Watchdata primitives, from "wdcrwv.dll"; null when it did not load.
    std::unique_ptr<platform::DynamicLibrary> primitives_;
    CHexToBinFn CHexToBin = nullptr;
    BinToCHexFn BinToCHex = nullptr;
    TripleDESFn TripleDES = nullptr;
    TripleMACFn TripleMAC = nullptr;
};
