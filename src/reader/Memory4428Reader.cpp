/*
 * Gives a driver the 4428 memory-card operations by loading its maker's library once and passing
 * each Mem call on to Memory4428Calls built over that library.
 */
#include "Memory4428Reader.h"

// library_ is declared before memory_, so the library is loaded before memory_ looks its functions
// up; swapping the two members would dereference an unset pointer.
Memory4428Reader::Memory4428Reader(const char* libraryName)
    : library_(std::make_unique<platform::DynamicLibrary>(libraryName)), memory_(*library_)
{
}

Memory4428Reader::~Memory4428Reader() = default;

// The card's answer to the memory reset is not reported.
int Memory4428Reader::MemReset(int handle, std::uint8_t*, std::uint8_t*)
{
    return memory_.Reset(handle);
}

int Memory4428Reader::MemRead(int handle, int offset, int length, std::uint8_t* buffer)
{
    return memory_.Read(handle, offset, length, buffer);
}

int Memory4428Reader::MemVerify(int handle, std::uint8_t pinLength, const char* pin)
{
    return memory_.Verify(handle, pinLength, pin);
}

int Memory4428Reader::MemChangePin(int handle, std::uint8_t pinLength, const char* oldPin,
                                   const char* newPin)
{
    return memory_.Change(handle, pinLength, oldPin, newPin);
}
