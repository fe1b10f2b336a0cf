#pragma once

#include <memory>

#include "hnic32/hnic32.h"
#include "reader/Memory4428Calls.h"
#include "reader/Reader.h"

// Reader driver of the TECSUN reader, over the maker's library
// "Hnic32.dll", whose CPU-card functions take whole APDUs and return status
// words. Closing always reports success.
class TEReader final : public Reader {
public:
    TEReader();
    ~TEReader() override;

    int Open(const char* portName, int baudRate, char parity) override;
    int Close(int handle) override;
    int ResetCard(int handle, std::uint8_t* atrLength, std::uint8_t* atr) override;
    int CardPresent(int handle) override;
    int SelectSlot(int handle, std::uint8_t slot) override;
    int MemReset(int handle, std::uint8_t* responseLength, std::uint8_t* response) override;
    int MemRead(int handle, int offset, int length, std::uint8_t* buffer) override;
    int MemVerify(int handle, std::uint8_t pinLength, const char* pin) override;
    int MemChangePin(int handle, std::uint8_t pinLength, const char* oldPin,
                     const char* newPin) override;

protected:
    int ExchangeApdu(int handle, const char* apduText, const std::uint8_t* apdu,
                     std::uint8_t length, std::uint8_t* responseLength,
                     std::uint8_t* response) override;

private:
    com_openFn com_open = nullptr;
    com_closeFn com_close = nullptr;
    cpu_resetFn cpu_reset = nullptr;
    icc_testcardFn icc_testcard = nullptr;
    cpu_accessFn cpu_access = nullptr;
    cpu_selsocketFn cpu_selsocket = nullptr;
    std::unique_ptr<platform::DynamicLibrary> hnic_;
    Memory4428Calls memory_;
};
