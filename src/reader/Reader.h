#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/DynamicLibrary.h"
#include "wdcrwv/wdcrwv.h"

// Status results shared by every reader driver.
constexpr int kStatusOk = 0x9000;
constexpr int kStatusNoCard = 0x6200;
constexpr int kStatusUnknownProtocol = 0x6201;
constexpr int kStatusFailure = 0xFFFF;

// Slot codes of SelectSlot.
constexpr std::uint8_t kUserSlot = 0x12;
constexpr std::uint8_t kPsamSlot = 0x13;

// The abstract card reader: one driver per reader model, each over its
// maker's library. The base loads the Watchdata library for the hex and
// cryptographic primitives that the card work reaches through the reader,
// and runs command-string batches; a driver supplies only the exchange of
// one APDU with its maker's library.
class Reader {
public:
    Reader();
    virtual ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    virtual int Open(const char* portName, int baudRate, char parity) = 0;
    virtual int Close(int handle) = 0;
    virtual int ResetCard(int handle, std::uint8_t* atrLength, std::uint8_t* atr) = 0;
    virtual int CardPresent(int handle) = 0;
    // Runs every APDU of the command string in order and stops at the first
    // status word other than 0x9000. A string that is not well formed is
    // refused whole (0xFFFF) before anything reaches the card. Every APDU
    // and answer goes to the command trace (CommandTrace).
    virtual int SendCommands(int handle, const char* commands, std::uint8_t* responseLength,
                             std::uint8_t* response);
    virtual int SelectSlot(int handle, std::uint8_t slot) = 0;

    // The reader queries and the memory-card operations of a reader that
    // has none: they do nothing and return 0. A driver whose maker's
    // library offers them overrides them.
    virtual int ReadSerialNumber(int handle, int length, char* buffer);
    virtual int ReadVersion(int handle, int length, char* buffer);
    virtual int MemReset(int handle, std::uint8_t* responseLength, std::uint8_t* response);
    virtual int MemRead(int handle, int offset, int length, std::uint8_t* buffer);
    virtual int MemVerify(int handle, std::uint8_t pinLength, const char* pin);
    virtual int MemChangePin(int handle, std::uint8_t pinLength, const char* oldPin,
                             const char* newPin);

    // Primitives of the Watchdata library; null when it did not load.
    CHexToBinFn CHexToBin = nullptr;
    BinToCHexFn BinToCHex = nullptr;
    SHA1Fn SHA1 = nullptr;
    SingleDESFn SingleDES = nullptr;
    TripleDESFn TripleDES = nullptr;
    SingleMACFn SingleMAC = nullptr;
    TripleMACFn TripleMAC = nullptr;

protected:
    // What the command trace names an exchange by: each driver reports the
    // port it opens and the slot it selects (the user-card slot until then).
    void NotePort(const char* portName);
    void NoteSlot(std::uint8_t slot) { tracedSlot_ = slot; }

    // Exchanges one APDU with the card in the selected slot. `apduText`
    // holds its 2 * length hex digits (not NUL-terminated), `apdu` the same
    // APDU as bytes; a driver uses whichever its maker's library takes.
    // Returns the status word and leaves the response data (without status
    // word) in response / responseLength.
    virtual int ExchangeApdu(int handle, const char* apduText, const std::uint8_t* apdu,
                             std::uint8_t length, std::uint8_t* responseLength,
                             std::uint8_t* response) = 0;

private:
    std::unique_ptr<platform::DynamicLibrary> primitives_;
    std::string tracedPort_ = "-";
    std::uint8_t tracedSlot_ = kUserSlot;
};
