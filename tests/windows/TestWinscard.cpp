// winscard.dll for the Windows test host's pcsc case: a PC/SC service with
// two readers, "Test Reader 0" and "Test Reader 1", neither holding a card.
// Wine's own winscard.dll has no service behind it; this one lets the pcsc
// transport's Windows build go past the context to the reader list and the
// connection. It exports what the stand-ins import, by the system's plain
// names (linked with --kill-at), and is never part of the Windows folder.
// Without the system's own declarations of these functions (windows.h
// would bring in winscard.h): this file defines them.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>

namespace {

constexpr LONG kSuccess = 0;
constexpr LONG kInsufficientBuffer = static_cast<LONG>(0x80100008);
constexpr LONG kNoSmartCard = static_cast<LONG>(0x8010000C);
constexpr DWORD kStateChanged = 0x0002;
constexpr DWORD kStateEmpty = 0x0010;
// Both names, each ended by a NUL, and a NUL after the last.
constexpr char kReaders[] = "Test Reader 0\0Test Reader 1\0";

struct IoRequest {
    DWORD protocol;
    DWORD length;
};

struct ReaderState {
    const char* reader;
    void* userData;
    DWORD currentState;
    DWORD eventState;
    DWORD atrLength;
    BYTE atr[36];
};

}  // namespace

extern "C" {

__declspec(dllexport) extern const IoRequest g_rgSCardT0Pci = {1, sizeof(IoRequest)};
__declspec(dllexport) extern const IoRequest g_rgSCardT1Pci = {2, sizeof(IoRequest)};

__declspec(dllexport) LONG WINAPI SCardEstablishContext(DWORD, const void*, const void*,
                                                        ULONG_PTR* context)
{
    *context = 1;
    return kSuccess;
}

__declspec(dllexport) LONG WINAPI SCardReleaseContext(ULONG_PTR) { return kSuccess; }

__declspec(dllexport) LONG WINAPI SCardListReadersA(ULONG_PTR, const char*, char* readers,
                                                    DWORD* length)
{
    const DWORD needed = sizeof kReaders;
    if (readers != nullptr && *length < needed) {
        *length = needed;
        return kInsufficientBuffer;
    }
    if (readers != nullptr)
        std::memcpy(readers, kReaders, needed);
    *length = needed;
    return kSuccess;
}

__declspec(dllexport) LONG WINAPI SCardGetStatusChangeA(ULONG_PTR, DWORD, ReaderState* states,
                                                        DWORD count)
{
    for (DWORD i = 0; i < count; ++i)
        states[i].eventState = kStateChanged | kStateEmpty;
    return kSuccess;
}

__declspec(dllexport) LONG WINAPI SCardConnectA(ULONG_PTR, const char*, DWORD, DWORD, ULONG_PTR*,
                                                DWORD*)
{
    return kNoSmartCard;
}

__declspec(dllexport) LONG WINAPI SCardReconnect(ULONG_PTR, DWORD, DWORD, DWORD, DWORD*)
{
    return kNoSmartCard;
}

__declspec(dllexport) LONG WINAPI SCardDisconnect(ULONG_PTR, DWORD) { return kSuccess; }

__declspec(dllexport) LONG WINAPI SCardStatusA(ULONG_PTR, char*, DWORD*, DWORD*, DWORD*, BYTE*,
                                               DWORD*)
{
    return kNoSmartCard;
}

__declspec(dllexport) LONG WINAPI SCardTransmit(ULONG_PTR, const IoRequest*, const BYTE*, DWORD,
                                                IoRequest*, BYTE*, DWORD*)
{
    return kNoSmartCard;
}

}  // extern "C"
