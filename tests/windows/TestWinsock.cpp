// ws2_32.dll for the Windows test host's winsock case: a Winsock that does
// not start. WSAStartup refuses with WSASYSNOTREADY, as a system whose
// network layer is not ready does; the other calls fail plainly, and the
// byte-order helpers work as they always do. It records the calls a
// program makes (TestWinsockCalls), so that the case can tell that nothing
// but the start was attempted and that no start that failed was cleaned up.
// It exports what the card library and the test host import, by the
// system's plain names (linked with --kill-at), and is never part of the
// Windows folder. Without the system's own declarations of these functions
// (windows.h would bring in winsock.h): this file defines them.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

using Socket = UINT_PTR;

constexpr int kSysNotReady = 10091;       // WSASYSNOTREADY
constexpr int kNotInitialised = 10093;    // WSANOTINITIALISED
constexpr int kSocketError = -1;          // SOCKET_ERROR
constexpr Socket kInvalidSocket = ~Socket{0};
constexpr ULONG kNoAddress = 0xFFFFFFFF;  // INADDR_NONE

// One line per call, in the order made.
std::string calls;

void Record(const char* call) { calls += std::string(call) + "\n"; }

int Refused(const char* call)
{
    Record(call);
    return kSocketError;
}

ULONG Swapped(ULONG value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

USHORT Swapped(USHORT value) { return static_cast<USHORT>((value >> 8) | (value << 8)); }

}  // namespace

extern "C" {

// The calls made so far, each as its name on a line of its own; WSAStartup
// with the version asked for ("WSAStartup 2.0").
__declspec(dllexport) const char* WINAPI TestWinsockCalls() { return calls.c_str(); }

__declspec(dllexport) int WINAPI WSAStartup(WORD version, void*)
{
    char call[32];
    std::snprintf(call, sizeof call, "WSAStartup %u.%u", version & 0xFFu, version >> 8);
    Record(call);
    return kSysNotReady;
}

__declspec(dllexport) int WINAPI WSACleanup() { return Refused("WSACleanup"); }

__declspec(dllexport) int WINAPI WSAGetLastError() { return kNotInitialised; }

__declspec(dllexport) int WINAPI __WSAFDIsSet(Socket, void*)
{
    Record("__WSAFDIsSet");
    return 0;
}

__declspec(dllexport) Socket WINAPI socket(int, int, int)
{
    Record("socket");
    return kInvalidSocket;
}

__declspec(dllexport) Socket WINAPI accept(Socket, void*, int*)
{
    Record("accept");
    return kInvalidSocket;
}

__declspec(dllexport) int WINAPI bind(Socket, const void*, int) { return Refused("bind"); }
__declspec(dllexport) int WINAPI listen(Socket, int) { return Refused("listen"); }
__declspec(dllexport) int WINAPI getsockname(Socket, void*, int*) { return Refused("getsockname"); }
__declspec(dllexport) int WINAPI closesocket(Socket) { return Refused("closesocket"); }
__declspec(dllexport) int WINAPI connect(Socket, const void*, int) { return Refused("connect"); }
__declspec(dllexport) int WINAPI ioctlsocket(Socket, long, ULONG*) { return Refused("ioctlsocket"); }
__declspec(dllexport) int WINAPI getsockopt(Socket, int, int, char*, int*)
{
    return Refused("getsockopt");
}
__declspec(dllexport) int WINAPI setsockopt(Socket, int, int, const char*, int)
{
    return Refused("setsockopt");
}
__declspec(dllexport) int WINAPI select(int, void*, void*, void*, const void*)
{
    return Refused("select");
}
__declspec(dllexport) int WINAPI recv(Socket, char*, int, int) { return Refused("recv"); }
__declspec(dllexport) int WINAPI send(Socket, const char*, int, int) { return Refused("send"); }

__declspec(dllexport) ULONG WINAPI inet_addr(const char*)
{
    Record("inet_addr");
    return kNoAddress;
}

__declspec(dllexport) ULONG WINAPI htonl(ULONG value) { return Swapped(value); }
__declspec(dllexport) USHORT WINAPI htons(USHORT value) { return Swapped(value); }
__declspec(dllexport) USHORT WINAPI ntohs(USHORT value) { return Swapped(value); }

}  // extern "C"
