#pragma once

#include <cstdint>

namespace readerkit {

// The 4428-style memory-card functions that the Mingwah and TECSUN
// libraries both export (chk_4428, srd_4428, csc_4428, wsc_4428), over the
// memory-card commands of the user-card slot. 0 for success, 1 for an empty
// slot or a card that refuses, -1 for a bad argument or a failure.
class Memory4428 {
public:
    static short Check(const char* maker, int handle);
    static short Read(const char* maker, int handle, int offset, int length,
                      std::uint8_t* buffer);
    static short Present(const char* maker, int handle, std::uint8_t length, const char* code);
    static short Write(const char* maker, int handle, std::uint8_t length, const char* code);
};

}  // namespace readerkit
