// The connection to the encryption machine or front-end host and the one
// request/answer exchange every key request is built on.
#include <cstdio>
#include <cstring>

#include "SMWork.h"
#include "platform/OperatorUi.h"

namespace {

// An IK is 16 bytes: 32 hex digits.
constexpr int kIkDigits = 32;

}  // namespace

int SMWork::ConnectToHost()
{
    if (!LoadSettings())
        return 0;
    return Connect();
}

int SMWork::ConnectToHostByParm(const char* ip, int port, int type, int mode)
{
    smType = type;
    linkMode = mode;
    std::snprintf(hostIP, sizeof hostIP, "%s", ip != nullptr ? ip : "");
    hostPort = port;
    return Connect();
}

// A connection that replaces an open one closes it first; a failed connect
// or IK fetch leaves nothing open.
int SMWork::Connect()
{
    switch (sock.Connect(hostIP, hostPort)) {
    case platform::TcpClient::ConnectResult::kNoNetwork:
        platform::OperatorUi::Show("WSAStartup失败!");
        return 0;
    case platform::TcpClient::ConnectResult::kNoSocket:
        platform::OperatorUi::Show("无法创建Socket!");
        return 0;
    case platform::TcpClient::ConnectResult::kRefused:
        platform::OperatorUi::Show(linkMode == kViaFrontEnd ? "无法连接前置机!" : "无法连接加密机!");
        return 0;
    case platform::TcpClient::ConnectResult::kConnected:
        break;
    }
    if (linkMode == kViaFrontEnd && smType == kModel56)
        return FetchIk();
    return 1;
}

// A front-end host serving a "五十六所" machine hands out the IK: its index
// character, then the IK encrypted under the link key as hex text.
int SMWork::FetchIk()
{
    static const std::uint8_t kRequest[] = {'R', 'E', 'A', 'D', 'I', 'K'};
    std::uint8_t response[kMessageSize] = {};
    int responseLength = 0;
    const bool received = Transact(kRequest, sizeof kRequest, response, responseLength) == 1;
    const char index = received && responseLength >= 1 ? static_cast<char>(response[0]) : '\0';
    const int digits = responseLength - 1;
    if (!received || responseLength < 1 + kIkDigits || index <= ' ' || index > '~' ||
        !HasHexDigits(reinterpret_cast<const char*>(response + 1), static_cast<std::size_t>(digits))) {
        sock.Close();
        platform::OperatorUi::Show("从前置机取IK数据失败，请检查前置机是否添加本机IP地址!");
        return 0;
    }
    ikIndex[0] = index;
    ikIndex[1] = '\0';
    std::memset(ikValue, 0, sizeof ikValue);
    std::memcpy(ikValue, response + 1, static_cast<std::size_t>(digits < 255 ? digits : 255));
    return 1;
}

int SMWork::SendRequest(const std::uint8_t* request, int length)
{
    if (length < 0 || !sock.Send(request, static_cast<std::size_t>(length))) {
        platform::OperatorUi::Show(linkMode == kViaFrontEnd ? "无法向前置机发送数据!"
                                                            : "无法向加密机发送数据!");
        return 0;
    }
    return 1;
}

// One receive (within the receive time-out); the host closing the
// connection, an error or a time-out is a failure.
int SMWork::ReceiveResponse(std::uint8_t* response, int& responseLength)
{
    responseLength = -1;
    const long received = sock.Receive(response, kMessageSize);
    if (received <= 0) {
        platform::OperatorUi::Show(linkMode == kViaFrontEnd ? "无法接受前置机数据!"
                                                            : "无法接受加密机数据!");
        return 0;
    }
    responseLength = static_cast<int>(received);
    return 1;
}

int SMWork::Transact(const std::uint8_t* request, int length, std::uint8_t* response,
                     int& responseLength)
{
    responseLength = 0;
    if (!SendRequest(request, length))
        return 0;
    return ReceiveResponse(response, responseLength);
}

int SMWork::Transact(const std::string& request, std::uint8_t* response, int& responseLength)
{
    return Transact(reinterpret_cast<const std::uint8_t*>(request.data()),
                    static_cast<int>(request.size()), response, responseLength);
}

int SMWork::CloseConnect()
{
    if (!sock.IsOpen()) {
        platform::OperatorUi::Show("没有连接!");
        return 0;
    }
    if (!sock.Close()) {
        platform::OperatorUi::Show("断开连接失败!");
        return 0;
    }
    return 1;
}
