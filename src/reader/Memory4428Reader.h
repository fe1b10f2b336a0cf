#pragma once

#include <cstdint>
#include <memory>

#include "platform/DynamicLibrary.h"
#include "reader/Memory4428Calls.h"
#include "reader/Reader.h"

// A reader whose maker's library also has the 4428 memory-card functions
// that the Mingwah and TECSUN libraries share: it loads that library for
// its driver and serves the memory-card operations from it.
class Memory4428Reader : public Reader {
public:
    ~Memory4428Reader() override;

    int MemReset(int handle, std::uint8_t* responseLength, std::uint8_t* response) override;
    int MemRead(int handle, int offset, int length, std::uint8_t* buffer) override;
    int MemVerify(int handle, std::uint8_t pinLength, const char* pin) override;
    int MemChangePin(int handle, std::uint8_t pinLength, const char* oldPin,
                     const char* newPin) override;

protected:
    // Loads the maker's library by its Windows name ("Mwic_32.dll", ...).
    explicit Memory4428Reader(const char* libraryName);

    // The maker's library, for the driver's own look-ups.
    const platform::DynamicLibrary& MakerLibrary() const { return *library_; }

private:
    std::unique_ptr<platform::DynamicLibrary> library_;
    Memory4428Calls memory_;
};
