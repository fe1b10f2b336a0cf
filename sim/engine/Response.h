#pragma once

#include <cstdint>

#include "CommandApdu.h"

namespace sim {

// Status words the simulated cards answer with.
namespace sw {
constexpr std::uint16_t kOk = 0x9000;
constexpr std::uint16_t kWrongLength = 0x6700;
constexpr std::uint16_t kMemoryFailure = 0x6581;
constexpr std::uint16_t kIncompatibleFile = 0x6981;  // command does not fit the file structure
constexpr std::uint16_t kSecurityNotSatisfied = 0x6982;
constexpr std::uint16_t kMacWrong = 0x6988;                // secure-messaging MAC wrong
constexpr std::uint16_t kBlocked = 0x6983;
constexpr std::uint16_t kConditionsNotSatisfied = 0x6985;
constexpr std::uint16_t kNoCurrentEf = 0x6986;
constexpr std::uint16_t kWrongData = 0x6A80;
constexpr std::uint16_t kApplicationBlocked = 0x6A81;
constexpr std::uint16_t kFileNotFound = 0x6A82;
constexpr std::uint16_t kRecordNotFound = 0x6A83;
constexpr std::uint16_t kNotEnoughSpace = 0x6A84;
constexpr std::uint16_t kWrongP1P2 = 0x6A86;
constexpr std::uint16_t kKeyNotFound = 0x6A88;
constexpr std::uint16_t kFileExists = 0x6A89;
constexpr std::uint16_t kOffsetOutside = 0x6B00;
constexpr std::uint16_t kInsNotSupported = 0x6D00;
constexpr std::uint16_t kClaNotSupported = 0x6E00;
// Purse transactions.
constexpr std::uint16_t kPurseMacWrong = 0x9302;
constexpr std::uint16_t kBalanceShort = 0x9401;
constexpr std::uint16_t kKeyIndexUnknown = 0x9403;
constexpr std::uint16_t kMacUnavailable = 0x9406;
// 63Cx: wrong PIN or key, x tries left.
constexpr std::uint16_t TriesLeft(unsigned tries) { return std::uint16_t(0x63C0 | (tries & 0x0F)); }
}  // namespace sw

// A response APDU: data and the status word.
struct Response {
    Bytes data;
    std::uint16_t sw = sw::kOk;

    static Response Status(std::uint16_t status) { return Response{{}, status}; }
    static Response Ok(Bytes data = {}) { return Response{std::move(data), sw::kOk}; }

    // Data followed by SW1 SW2, as it travels on the wire.
    Bytes Wire() const
    {
        Bytes out = data;
        out.push_back(std::uint8_t(sw >> 8));
        out.push_back(std::uint8_t(sw & 0xFF));
        return out;
    }
};

}  // namespace sim
