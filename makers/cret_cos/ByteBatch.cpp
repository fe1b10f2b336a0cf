/*
 * Writes a single command into a caller's byte batch as 01, its length and its bytes, or refuses
 * without writing anything. Also reads a file identifier from two bytes, high byte first.
 */
#include "ByteBatch.h"

#include <cstring>
#include <vector>

int ByteBatch::Write(const cosbuild::ApduBuilder& apdu, unsigned char* batch, std::size_t capacity)
{
    if (batch == nullptr || !apdu.IsValid())
        return kRefused;
    const std::vector<std::uint8_t> bytes = apdu.Bytes();
    // A 5-byte command needs 7 bytes.
    if (2 + bytes.size() > capacity)
        return kRefused;
    batch[0] = 1;
    batch[1] = static_cast<unsigned char>(bytes.size());
    std::memcpy(batch + 2, bytes.data(), bytes.size());
    return kBuilt;
}

bool ByteBatch::FileId(const unsigned char* fid, std::uint16_t& fileId)
{
    if (fid == nullptr)
        return false;
    fileId = static_cast<std::uint16_t>(fid[0] << 8 | fid[1]);
    return true;
}
