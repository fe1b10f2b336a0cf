/*
 * Turns a handle into its open port, runs one MemoryCard command on it under the maker's name,
 * then folds the card's status into the libraries' short results through Result.
 */
#include "Memory4428.h"

#include "MemoryCard.h"

namespace readerkit {
namespace {

// kOk gives 0 and kFailure gives -1; anything else, such as kNoCard or a refusing card's status
// word, gives 1.
short Result(int status)
{
    if (status == kOk)
        return 0;
    return status == kFailure ? -1 : 1;
}

}  // namespace

short Memory4428::Check(const char* maker, int handle)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    if (open == nullptr)
        return -1;
    std::vector<std::uint8_t> answer;
    return Result(MemoryCard(maker).Request(*open, answer));
}

short Memory4428::Read(const char* maker, int handle, int offset, int length,
                       std::uint8_t* buffer)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    if (open == nullptr)
        return -1;
    return Result(MemoryCard(maker).Read(*open, offset, length, buffer));
}

short Memory4428::Present(const char* maker, int handle, std::uint8_t length, const char* code)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    // A malformed code gives -1 before the card is touched, just as an unknown handle does.
    const auto parsed = MemoryCard::ParseCode(code, length);
    if (open == nullptr || !parsed)
        return -1;
    return Result(MemoryCard(maker).Verify(*open, *parsed));
}

short Memory4428::Write(const char* maker, int handle, std::uint8_t length, const char* code)
{
    OpenPort* open = PortTable::Instance().Find(handle);
    const auto parsed = MemoryCard::ParseCode(code, length);
    if (open == nullptr || !parsed)
        return -1;
    return Result(MemoryCard(maker).Change(*open, *parsed));
}

}  // namespace readerkit
