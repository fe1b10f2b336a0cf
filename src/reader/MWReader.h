#pragma once

#include "mwic_32/mwic_32.h"
#include "reader/Memory4428Reader.h"

// Reader driver of the Mingwah reader, over the maker's library
// "Mwic_32.dll". Every APDU travels in a T=1 block that this driver frames
// itself; the driver remembers the selected slot and hands it to the maker's
// functions. Memory cards are driven with the shared 4428 functions.
class MWReader final : public Memory4428Reader {
public:
    MWReader();
    ~MWReader() override;

    int Open(const char* portName, int baudRate, char parity) override;
    int Close(int handle) override;
    int ResetCard(int handle, std::uint8_t* atrLength, std::uint8_t* atr) override;
    int CardPresent(int handle) override;
    int SelectSlot(int handle, std::uint8_t slot) override;
    int ReadSerialNumber(int handle, int length, char* buffer) override;
    int ReadVersion(int handle, int length, char* buffer) override;

protected:
    int ExchangeApdu(int handle, const char* apduText, const std::uint8_t* apdu,
                     std::uint8_t length, std::uint8_t* responseLength,
                     std::uint8_t* response) override;

private:
    ic_initFn ic_init = nullptr;
    ic_exitFn ic_exit = nullptr;
    get_statusFn get_status = nullptr;
    sam_slt_resetFn sam_slt_reset = nullptr;
    sam_slt_protocolFn sam_slt_protocol = nullptr;
    srd_snrFn srd_snr = nullptr;
    srd_verFn srd_ver = nullptr;
    int slot_ = 0;  // 0 user card, 1 PSAM
};
