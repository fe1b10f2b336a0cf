// Winsock that does not start (the test ws2_32.dll beside a copy of the
// host, see TestWinsock.cpp): opening the security-module link fails with
// the one message for it, twice alike, and leaves nothing open.
#include <string>

#include "CardDll.h"
#include "Cases.h"
#include "Checks.h"

void WinsockCase()
{
    const auto calls = reinterpret_cast<const char*(WINAPI*)()>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ws2_32.dll"), "TestWinsockCalls")));
    if (!Checks::That(calls != nullptr, "the test ws2_32.dll is the Winsock loaded"))
        return;
    CardDll dll;
    if (!Checks::That(dll.Module() != nullptr, "TolvarICCard.dll loads"))
        return;
    dll.RecordMessages(TOLVAR_ANSWER_OK);

    const auto connect = dll.Get<decltype(&::ConnectToHostByParm)>("ConnectToHostByParm");
    for (const std::string attempt : {"first", "second"}) {
        dll.messages.clear();
        Checks::Equal(connect("127.0.0.1", 6666, 1, 2), 0, "the " + attempt + " connection fails");
        Checks::Equal(Joined(dll.messages), "0:WSAStartup失败!",
                      "the " + attempt + " failure is told once");
    }
    // Neither a socket nor the clean-up of a start that failed.
    Checks::Equal(std::string(calls()), "WSAStartup 2.0\nWSAStartup 2.0\n",
                  "Winsock is only asked to start, version 2.0, once per attempt");

    dll.messages.clear();
    Checks::Equal(dll.Get<decltype(&::CloseConnect)>("CloseConnect")(), 0,
                  "no link stays open to close");
    Checks::Equal(Joined(dll.messages), "0:没有连接!", "the operator is told there is none");
}
