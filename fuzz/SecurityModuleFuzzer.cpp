// The security-module link fed its answers from the input: the link
// connects over loopback to a peer that answers each request with the next
// answer of the input and then hangs up. Both machine models ("三零所",
// "五十六所"), directly and through a front-end host (which hands out the IK
// when the link connects), and every key request.
//
// Input: one byte choosing the model, the connection mode and the request;
// then answers of one length byte (the answer has that many bytes plus one,
// up to the link's 256) and the answer's bytes.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "FuzzEnvironment.h"
#include "FuzzInput.h"
#include "LoopbackListener.h"
#include "QuietFrontEnd.h"
#include "sm/SMWork.h"

namespace {

constexpr const char* kDivData = "0000000000000001";
constexpr const char* kDivData2 = "1122334455667788";
constexpr const char* kProcData = "0102030405060708";
// The IK of a direct link to a "五十六所" machine, read from the settings
// file: the simulated scheme's IK 1 under the link key, as sicard-smsim's
// front-end host hands it out, so that recorded answers pass their MACs.
constexpr const char* kSettings =
    "[SM]\nIP=127.0.0.1\nPORT=6666\nSMTYPE=2\nMODE=2\nIKINDEX=1\nIKLENGTH=32\n"
    "IKVALUE=10B521511A62270988C96AA54DD285DC\n";

std::vector<std::vector<std::uint8_t>> Answers(FuzzInput& input)
{
    std::vector<std::vector<std::uint8_t>> answers;
    while (!input.Empty()) {
        const std::size_t length = std::size_t(input.Byte()) + 1;
        auto answer = input.Take(length);
        if (!answer.empty())
            answers.push_back(std::move(answer));
    }
    return answers;
}

// True when the link sends its next request soon after an answer. The link
// waits for the rest of an answer shorter than its step needs; a machine that
// hangs up when no request follows ends that wait at once instead of after
// the receive time-out, which keeps every input fast.
bool RequestFollows(int fd)
{
    pollfd waiting{fd, POLLIN, 0};
    return ::poll(&waiting, 1, 20) > 0;
}

// The machine on one connection: the next answers of the input, one per
// request, in order, then it hangs up. A link that reconnects after a failure
// gets the answers that are left on its new connection.
void Serve(int fd, const std::vector<std::vector<std::uint8_t>>& answers, std::size_t& next)
{
    std::uint8_t request[1024];
    bool first = true;
    for (; next < answers.size(); ++next) {
        if (!first && !RequestFollows(fd))
            break;
        first = false;
        if (::recv(fd, request, sizeof request, 0) <= 0)
            break;
        const auto& answer = answers[next];
        if (::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) < 0)
            break;
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// One request of the link, the output buffer sized as the caller sizes it.
void Request(SMWork& link, int choice)
{
    std::vector<char> key(33);
    switch (choice % 6) {
    case 0:
        link.GetKeyFromSM("1", "0001", kDivData, nullptr, key.data());
        break;
    case 1:
        link.GetKeyFromSM("1", "0203", kDivData, kDivData2, key.data());
        break;
    case 2:
        link.GetKeyFromSM("2", "0001", kDivData, nullptr, key.data());
        break;
    case 3:
        link.GetKeyFromSM("2", "00FF", kDivData, kDivData2, key.data());
        break;
    case 4:
        key.resize(17);
        link.GetProcessKey("000A", kDivData, kProcData, key.data());
        break;
    default:
        link.SetKeyToSM("2", "12345678");
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEnvironment::PinMakerLibraries();
    setenv("SICARD_INI", (FuzzEnvironment::Folder() + "/SiCard.ini").c_str(), 1);
    // A peer that never answers is a hang to report, not a minute's wait.
    setenv("SICARD_SM_RECEIVE_TIMEOUT", "5", 1);
    setenv("SICARD_SM_CONNECT_TIMEOUT", "5", 1);
    QuietFrontEnd::Install().answerOk = true;  // "is the A card in?" yes
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const LoopbackListener listener;
    FuzzEnvironment::WriteFile(FuzzEnvironment::Folder() + "/SiCard.ini", kSettings);

    FuzzInput input(data, size);
    const std::uint8_t choice = input.Byte();
    const int model = (choice & 1) != 0 ? SMWork::kModel56 : SMWork::kModel30;
    const int mode = (choice & 2) != 0 ? SMWork::kViaFrontEnd : SMWork::kDirect;
    const auto answers = Answers(input);

    // The machine serves every connection the link makes until the link is
    // gone, so that a reconnect never waits for a peer that is not there.
    std::atomic<bool> done{false};
    std::thread machine([&] {
        std::size_t next = 0;
        while (!done) {
            const int fd = listener.AcceptWithin(10);
            if (fd >= 0)
                Serve(fd, answers, next);
        }
    });
    {
        SMWork link;
        if (link.ConnectToHostByParm("127.0.0.1", listener.Port(), model, mode) == 1)
            Request(link, choice >> 2);
        link.CloseConnect();
    }
    done = true;
    machine.join();
    return 0;
}
