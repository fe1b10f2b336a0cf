/*
 * Wraps the four 4428 memory-card functions of a maker's library as reader operations that return
 * 0x9000 or 0xFFFF. Each function is looked up once, and a null one makes its operation fail
 * without a call.
 */
#include "Memory4428Calls.h"

#include "reader/Reader.h"

namespace {

// Only a result of 0 is success; every other value, negative or positive, becomes 0xFFFF.
int Status(short result) { return result == 0 ? kStatusOk : kStatusFailure; }

}  // namespace

Memory4428Calls::Memory4428Calls(const platform::DynamicLibrary& library)
    : chk_4428_(library.Function<chk_4428Fn>("chk_4428")),
      srd_4428_(library.Function<srd_4428Fn>("srd_4428")),
      csc_4428_(library.Function<csc_4428Fn>("csc_4428")),
      wsc_4428_(library.Function<wsc_4428Fn>("wsc_4428"))
{
}

int Memory4428Calls::Reset(int handle) const
{
    return chk_4428_ != nullptr ? Status(chk_4428_(handle)) : kStatusFailure;
}

int Memory4428Calls::Read(int handle, int offset, int length, std::uint8_t* buffer) const
{
    return srd_4428_ != nullptr ? Status(srd_4428_(handle, offset, length, buffer))
                                : kStatusFailure;
}

int Memory4428Calls::Verify(int handle, std::uint8_t codeLength, const char* code) const
{
    return csc_4428_ != nullptr ? Status(csc_4428_(handle, codeLength, code)) : kStatusFailure;
}

int Memory4428Calls::Change(int handle, std::uint8_t codeLength, const char* oldCode,
                            const char* newCode) const
{
    if (wsc_4428_ == nullptr)
        return kStatusFailure;
    // When the old code is not accepted, its failure is returned and wsc_4428 is never called.
    const int presented = Verify(handle, codeLength, oldCode);
    return presented != kStatusOk ? presented : Status(wsc_4428_(handle, codeLength, newCode));
}
