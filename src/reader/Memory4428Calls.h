#pragma once

#include <cstdint>

#include "mwic_32/memory4428.h"
#include "platform/DynamicLibrary.h"

// The memory-card functions that the Mingwah and TECSUN libraries share by
// name (chk_4428, srd_4428, csc_4428, wsc_4428), as reader operations: a
// function result of 0 is success (0x9000), anything else or a missing
// function is a failure (0xFFFF).
class Memory4428Calls {
public:
    // Looks the four functions up in `library` (which may be unloaded).
    explicit Memory4428Calls(const platform::DynamicLibrary& library);

    int Reset(int handle) const;
    int Read(int handle, int offset, int length, std::uint8_t* buffer) const;
    int Verify(int handle, std::uint8_t codeLength, const char* code) const;
    // A card takes a new code only after the one in force was presented, so
    // the old code is presented first and the new one written after it.
    int Change(int handle, std::uint8_t codeLength, const char* oldCode,
               const char* newCode) const;

private:
    chk_4428Fn chk_4428_ = nullptr;
    srd_4428Fn srd_4428_ = nullptr;
    csc_4428Fn csc_4428_ = nullptr;
    wsc_4428Fn wsc_4428_ = nullptr;
};
