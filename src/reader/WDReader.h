#pragma once

#include <memory>

#include "reader/Reader.h"
#include "wdcrwv/wdcrwv.h"

// Reader driver of the Watchdata reader, over the maker's library
// "WDCRWV.dll", which already speaks in status words: results are passed
// through. Memory cards are driven with command strings through the
// driver's own batches rather than with the maker's memory functions.
class WDReader final : public Reader {
public:
    WDReader();
    ~WDReader() override;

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
    CT_openFn CT_open = nullptr;
    CT_closeFn CT_close = nullptr;
    ICC_resetFn ICC_reset = nullptr;
    ICC_presentFn ICC_present = nullptr;
    ICC_tsi_apiFn ICC_tsi_api = nullptr;
    ICC_set_NADFn ICC_set_NAD = nullptr;
    // Looked up with the others; the memory-card operations use command strings.
    MEM_ResetFn MEM_Reset = nullptr;
    MEM_read_binFn MEM_read_bin = nullptr;
    MEM_read_bin_pFn MEM_read_bin_p = nullptr;
    MEM_verifyFn MEM_verify = nullptr;
    MEM_change_pinFn MEM_change_pin = nullptr;
    std::unique_ptr<platform::DynamicLibrary> wdcrwv_;
};
