#pragma once

#include <cstdint>

#include "ApduBuilder.h"

// What the Mingwah commands share: the creation command 80 E0 with P1 the
// kind of file and P2 create or finish, the file identifier first in the
// data, and the condition bytes LH (met while L <= state <= H).
namespace mingwah {

constexpr std::uint8_t kMasterFile = 0x00;
constexpr std::uint8_t kDirectory = 0x01;
constexpr std::uint8_t kElementaryFile = 0x02;
constexpr std::uint8_t kCreate = 0x00;
constexpr std::uint8_t kFinish = 0x01;

// Kind bytes of a directory, after its identifier.
constexpr std::uint8_t kDdf = 0x01;
constexpr std::uint8_t kDf = 0x02;

constexpr std::uint8_t kFree = 0x0F;
constexpr std::uint8_t kNever = 0xF0;
constexpr std::uint8_t kAfterAuthentication = 0x2F;

inline cosbuild::ApduBuilder CreateCommand(std::uint8_t what, std::uint8_t step,
                                           std::uint16_t fileId)
{
    cosbuild::ApduBuilder apdu(0x80, 0xE0, what, step);
    apdu.Data({static_cast<std::uint8_t>(fileId >> 8), static_cast<std::uint8_t>(fileId)});
    return apdu;
}

}  // namespace mingwah
