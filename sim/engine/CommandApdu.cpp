/*
 * Splits raw command bytes into a CommandApdu by total length alone: 4 bytes are case 1, 5 are
 * case 2 with P3 as Le, 5 + P3 are case 3, and 6 + P3 are case 4 with the last byte as Le.
 */
#include "CommandApdu.h"

namespace sim {

std::optional<CommandApdu> CommandApdu::Parse(const Bytes& bytes)
{
    if (bytes.size() < 4) {
        return std::nullopt;
    }
    CommandApdu apdu;
    apdu.cla = bytes[0];
    apdu.ins = bytes[1];
    apdu.p1 = bytes[2];
    apdu.p2 = bytes[3];
    if (bytes.size() == 4) {
        return apdu;  // case 1
    }
    const std::size_t p3 = bytes[4];
    if (bytes.size() == 5) {
        apdu.le = p3 == 0 ? 256 : p3;  // case 2
        return apdu;
    }
    // When data follows, a P3 of 00 would open an extended length, so it is refused here.
    if (p3 == 0) {
        return std::nullopt;  // extended length: not supported
    }
    if (bytes.size() == 5 + p3) {
        apdu.data.assign(bytes.begin() + 5, bytes.end());  // case 3
        return apdu;
    }
    if (bytes.size() == 6 + p3) {
        apdu.data.assign(bytes.begin() + 5, bytes.end() - 1);  // case 4
        const std::size_t le = bytes.back();
        apdu.le = le == 0 ? 256 : le;
        return apdu;
    }
    return std::nullopt;
}

}  // namespace sim
