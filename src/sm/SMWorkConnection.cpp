// The connection to the encryption machine or front-end host and the one
// request/answer exchange every key request is built on.
#include <cstdio>
#include <cstring>

#include "SMWork.h"
#include "platform/OperatorUi.h"
#include "text/HexText.h"

namespace {

// An IK is 16 bytes: 32 hex digits.
constexpr int kIkDigits = 32;
// The front-end host's IK answer: the index character, then the IK.
constexpr std::size_t kIkAnswerLength = 1 + kIkDigits;

bool IsIkIndex(std::uint8_t c) { return c > ' ' && c <= '~'; }

bool IsLineEnd(std::uint8_t c) { return c == '\r' || c == '\n' || c == '\0'; }

}  // namespace

// An IK answer is awaited until it holds the index and the IK, unless what
// has arrived already cannot be one (the host refused), which is taken as
// it is and refused by the caller.
std::size_t SMWork::IkAnswerLength(const std::uint8_t* received, std::size_t count)
{
    const std::size_t judged = count < kIkAnswerLength ? count : kIkAnswerLength;
    if (judged == 0 || (IsIkIndex(received[0]) &&
                        HexText::HasDigits(reinterpret_cast<const char*>(received + 1),
                                           judged - 1)))
        return kIkAnswerLength;
    return count;
}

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
    reopen_ = false;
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

// Opens the host's connection again with the link's settings, after a
// failed exchange closed it or the peer dropped it. Until that succeeds,
// every request tries again.
int SMWork::Reopen()
{
    if (Connect())
        return 1;
    reopen_ = true;
    return 0;
}

// A front-end host serving a "五十六所" machine hands out the IK: its index
// character, then the IK encrypted under the link key as hex text. A line
// end or NUL after the text is not part of it.
int SMWork::FetchIk()
{
    static const std::uint8_t kRequest[] = {'R', 'E', 'A', 'D', 'I', 'K'};
    std::uint8_t response[kMessageSize] = {};
    int responseLength = 0;
    const bool received =
        Exchange(kRequest, sizeof kRequest, response, responseLength, IkAnswerLength) == 1;
    while (responseLength > 0 && IsLineEnd(response[responseLength - 1]))
        --responseLength;
    const char index = received && responseLength >= 1 ? static_cast<char>(response[0]) : '\0';
    const int digits = responseLength - 1;
    if (!received || responseLength < 1 + kIkDigits || !IsIkIndex(static_cast<std::uint8_t>(index)) ||
        !HexText::HasDigits(reinterpret_cast<const char*>(response + 1),
                            static_cast<std::size_t>(digits))) {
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

// A send that fails part-way leaves the peer with half a request, so the
// connection is closed.
int SMWork::SendRequest(const std::uint8_t* request, int length)
{
    if (length < 0 || !sock.Send(request, static_cast<std::size_t>(length))) {
        sock.Close();
        platform::OperatorUi::Show(linkMode == kViaFrontEnd ? "无法向前置机发送数据!"
                                                            : "无法向加密机发送数据!");
        return 0;
    }
    return 1;
}

// The answer, assembled up to the length `length` asks for, within the
// receive time-out. The host closing the connection, an error or a time-out
// is a failure, and closes the connection: an answer still on its way must
// never be read as the answer to a later request.
int SMWork::ReceiveResponse(std::uint8_t* response, int& responseLength, const AnswerLength& length)
{
    responseLength = -1;
    const long received = sock.Receive(response, kMessageSize, length);
    if (received <= 0) {
        sock.Close();
        platform::OperatorUi::Show(linkMode == kViaFrontEnd ? "无法接受前置机数据!"
                                                            : "无法接受加密机数据!");
        return 0;
    }
    responseLength = static_cast<int>(received);
    return 1;
}

int SMWork::Exchange(const std::uint8_t* request, int length, std::uint8_t* response,
                     int& responseLength, const AnswerLength& answerLength)
{
    responseLength = 0;
    if (!SendRequest(request, length))
        return 0;
    return ReceiveResponse(response, responseLength, answerLength);
}

// Whatever already waits on the connection (an answer that came late or
// twice, stray bytes) is dropped before the request goes out, so that it
// cannot pass for this request's answer. A connection that a failed
// exchange closed, or that the peer has dropped, is opened again first.
int SMWork::Transact(const std::uint8_t* request, int length, std::uint8_t* response,
                     int& responseLength, const AnswerLength& answerLength)
{
    responseLength = 0;
    if ((reopen_ || (sock.IsOpen() && !sock.DiscardPending())) && !Reopen())
        return 0;
    const bool wasOpen = sock.IsOpen();
    const int result = Exchange(request, length, response, responseLength, answerLength);
    if (wasOpen && !sock.IsOpen())
        reopen_ = true;
    return result;
}

int SMWork::Ask(const std::uint8_t* request, int length, std::uint8_t* response,
                int& responseLength, int answerLength)
{
    const auto needed = [this, answerLength](const std::uint8_t* received, std::size_t count) {
        return NeededLength(received, count, answerLength);
    };
    return Transact(request, length, response, responseLength, needed) &&
           CheckResponse(response, responseLength, answerLength);
}

int SMWork::Ask(const std::string& request, std::uint8_t* response, int& responseLength,
                int answerLength)
{
    return Ask(reinterpret_cast<const std::uint8_t*>(request.data()),
               static_cast<int>(request.size()), response, responseLength, answerLength);
}

// The host's connection ends here, also when a failed exchange has already
// closed the socket.
int SMWork::CloseConnect()
{
    if (!Connected()) {
        platform::OperatorUi::Show("没有连接!");
        return 0;
    }
    reopen_ = false;
    if (sock.IsOpen() && !sock.Close()) {
        platform::OperatorUi::Show("断开连接失败!");
        return 0;
    }
    return 1;
}
