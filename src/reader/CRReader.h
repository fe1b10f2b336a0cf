#pragma once

#include <memory>

#include "cr32/cr32.h"
#include "reader/Reader.h"

// Reader driver of the CRET reader, over the maker's library "cr32.dll",
// which takes APDUs and gives answers as hex text. Processor cards only: the
// memory-card operations and the reader queries are the base's, which do
// nothing and return 0.
class CRReader final : public Reader {
public:
    CRReader();
    ~CRReader() override;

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
    bmc_initFn bmc_init = nullptr;
    bm_closeFn bm_close = nullptr;
    bmc_dev_selcardFn bmc_dev_selcard = nullptr;
    bmc_cpu_resetFn bmc_cpu_reset = nullptr;
    bmc_dev_testcardFn bmc_dev_testcard = nullptr;
    bmc_cpu_cmdFn bmc_cpu_cmd = nullptr;
    std::unique_ptr<platform::DynamicLibrary> cr32_;
};
