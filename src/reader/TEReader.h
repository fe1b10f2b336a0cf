#pragma once

#include "hnic32/hnic32.h"
#include "reader/Memory4428Reader.h"

// Reader driver of the TECSUN reader, over the maker's library
// "Hnic32.dll", whose CPU-card functions take whole APDUs and return status
// words. Closing always reports success. Memory cards are driven with the
// shared 4428 functions.
class TEReader final : public Memory4428Reader {
public:
    TEReader();
    ~TEReader() override;

    int Open(const char* portName, int baudRate, char parity) override;
    int Close(int handle) override;
    int ResetCard(int handle, std::uint8_t* atrLength, std::uint8_t* atr) override;
    int CardPresent(int handle) override;
    int SelectSlot(int handle, std::uint8_t slot) override;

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
};
