/*
 * Registers the memory card's reset, read, verify and change handlers under their class and
 * instruction bytes. Verify and Change both pass through Present, which keeps the try counter in
 * the image's memory area. The session's code-presented flag is set only by a right presentation,
 * and it lets Change skip checking the old code. Every change to the counter or the code calls
 * MarkChanged, so the session knows the image now differs.
 */
#include "MemoryCardCommands.h"

#include <algorithm>

#include "SecureMessaging.h"

namespace sim {

namespace {

constexpr std::uint8_t kRequestIcc = 0x12;
constexpr std::uint8_t kRead = 0xB0;
constexpr std::uint8_t kVerify = 0x20;
constexpr std::uint8_t kChange = 0x24;
constexpr std::size_t kCodeLength = 2;

Response RequestIcc(CardSession& session, const CommandApdu& apdu)
{
    // P1 01: the card unit; P2 01: answer the complete reset bytes.
    if (apdu.p1 != 0x01 || apdu.p2 > 0x01) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (!apdu.data.empty()) {
        return Response::Status(sw::kWrongLength);
    }
    // A warm reset: a presented code stays valid until the card loses power.
    return Response::Ok(apdu.p2 == 0x01 ? session.Image().atr : Bytes{});
}

Response Read(CardSession& session, const CommandApdu& apdu)
{
    if (!apdu.le || !apdu.data.empty()) {
        return Response::Status(sw::kWrongLength);
    }
    const Bytes& memory = session.Image().memory.data;
    // P1 and P2 together form the byte address, so P1 01 P2 10 reads from offset 272.
    const std::size_t address = apdu.P1P2();
    if (address >= memory.size()) {
        return Response::Status(sw::kOffsetOutside);
    }
    const std::size_t available = memory.size() - address;
    std::size_t count = *apdu.le;
    // An Le of 256 asks for as much as there is, up to 256. With 300 bytes of memory and address
    // 100, 200 bytes come back. Any other Le that runs past the end is refused, so Le 250 at that
    // address answers wrong length.
    if (count == 256) {
        count = std::min<std::size_t>(available, 256);
    } else if (count > available) {
        return Response::Status(sw::kWrongLength);
    }
    const auto begin = memory.begin() + std::ptrdiff_t(address);
    return Response::Ok(Bytes(begin, begin + std::ptrdiff_t(count)));
}

// One presentation of the code: right resets the counter, wrong spends a try.
std::uint16_t Present(CardSession& session, const Bytes& code)
{
    MemoryArea& memory = session.Image().memory;
    // The lock is checked before the comparison, so a locked code spends no further tries.
    if (memory.Locked()) {
        return sw::kBlocked;
    }
    if (!SecureMessaging::SameSecret(memory.code, code)) {
        // A wrong code lowers the stored counter, and the status word reports how many tries
        // remain.
        --memory.triesLeft;
        session.MarkChanged();
        return sw::TriesLeft(memory.triesLeft);
    }
    // The image is marked changed only when the counter really moves, so a right code at full
    // tries leaves the image as it was.
    if (memory.triesLeft != MemoryArea::kMaxTries) {
        memory.triesLeft = MemoryArea::kMaxTries;
        session.MarkChanged();
    }
    session.SetCodePresented(true);
    return sw::kOk;
}

Response Verify(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.P1P2() != 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    if (apdu.data.size() != kCodeLength) {
        return Response::Status(sw::kWrongLength);
    }
    return Response::Status(Present(session, apdu.data));
}

// Data: 02 (the code length), the old code, the new code. The old code
// counts as a presentation unless the code was already presented.
Response Change(CardSession& session, const CommandApdu& apdu)
{
    if (apdu.P1P2() != 0) {
        return Response::Status(sw::kWrongP1P2);
    }
    // Five bytes are expected: the length byte 02, the old code and the new code.
    if (apdu.data.size() != 1 + 2 * kCodeLength || apdu.data[0] != kCodeLength) {
        return Response::Status(sw::kWrongLength);
    }
    MemoryArea& memory = session.Image().memory;
    if (memory.Locked()) {
        return Response::Status(sw::kBlocked);
    }
    // Once the code has been presented, the old code in the data is not checked at all.
    if (!session.CodePresented()) {
        const Bytes oldCode(apdu.data.begin() + 1, apdu.data.begin() + 1 + kCodeLength);
        if (const std::uint16_t status = Present(session, oldCode); status != sw::kOk) {
            return Response::Status(status);
        }
    }
    // The last two bytes become the new code.
    memory.code.assign(apdu.data.begin() + 1 + kCodeLength, apdu.data.end());
    session.MarkChanged();
    return Response::Ok();
}

}  // namespace

void MemoryCardCommands::AddTo(CommandTable& table)
{
    // Request ICC uses class 20; the other three commands use class 00.
    table.Add(0x20, kRequestIcc, RequestIcc);
    table.Add(0x00, kRead, Read);
    table.Add(0x00, kVerify, Verify);
    table.Add(0x00, kChange, Change);
}

}  // namespace sim
