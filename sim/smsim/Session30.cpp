/*
 * Answers binary requests whose 12-byte header holds a two-byte command in bytes 0 and 1, zeros in
 * bytes 2 to 9 and a master-key index in bytes 10 and 11. Answer checks the header and dispatches
 * B0 commands to four handlers. Each handler checks its exact length and fixed bytes, finds the
 * master key by index and derives through KeyDerivation. Good answers start with 'A' and the
 * command bytes; Error answers are 10 bytes, starting with 'E' and the command, with the code in
 * byte 9. The badMac fault corrupts every check value.
 */
#include "Session30.h"

#include <algorithm>
#include <cstring>

#include "KeyDerivation.h"
#include "crypto/Des.h"

namespace smsim {
namespace {

constexpr std::size_t kHeader = 12;

// Big-endian: bytes 0A 01 give index 0x0A01.
std::uint16_t IndexOf(const Bytes& request)
{
    return static_cast<std::uint16_t>(request[10] << 8 | request[11]);
}

// Does no bounds check; every caller has already matched the request's exact size.
Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t count)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

}  // namespace

Session30::Session30(const keyset::KeySet& keys, const Faults& faults)
    : keys_(keys), faults_(faults)
{
}

std::optional<Bytes> Session30::Answer(const Bytes& request)
{
    // A short request or any nonzero byte in 2 to 9 is malformed before the command is looked at.
    if (request.size() < kHeader ||
        !std::all_of(request.begin() + 2, request.begin() + 10, [](std::uint8_t b) { return b == 0; }))
        return Error(request, kMalformed);
    if (request[0] == 0xB0) {
        switch (request[1]) {
        case 0xA0: return KeyToken(request);
        case 0x13: return KeyForToken(request);
        case 0x61: return WholeKey(request);
        case 0x91: return ProcessKey(request);
        default: break;
        }
    }
    return Error(request, kUnknownCommand);
}

// Request: header, key index again, factor count, factors (23 or 31
// bytes). Answer (29 bytes): the 8-byte key encrypted under the master key
// as a token in bytes 9..16, its check value in bytes 25..28.
Bytes Session30::KeyToken(const Bytes& request)
{
    // The index is repeated at 12 and 13, the factor count is at 14 and the factors start at 15:
    // 15+8 gives 23 bytes for one factor, 15+16 gives 31 for two.
    if ((request.size() != 23 && request.size() != 31) || request[12] != request[10] ||
        request[13] != request[11])
        return Error(request, kMalformed);
    const std::vector<Bytes> factors = Factors(request, 14, 15);
    if (factors.empty())
        return Error(request, kMalformed);
    const keyset::MasterKey* master = keys_.Find(IndexOf(request));
    if (master == nullptr)
        return Error(request, kUnknownKey);
    // The full 16-byte derived key is computed and only its left 8 bytes are kept; the token is
    // those bytes encrypted under the master key itself.
    const Bytes key = keyset::KeyDerivation::Shorten(
        keyset::KeyDerivation::Diversify(master->value, factors), 8);
    Bytes answer = Good(request, 29);
    const Bytes token = crypto::Des::Encrypt(master->value, key);
    std::copy(token.begin(), token.end(), answer.begin() + 9);
    // The check value covers the 8-byte key, which KeyDerivation pads with zeros to 16 bytes.
    const Bytes check = CheckValue(key);
    std::copy(check.begin(), check.end(), answer.begin() + 25);
    return answer;
}

// Request: header, 00, 00 08, the token (23 bytes). Answer (19 bytes):
// 00 08 in bytes 9..10 and the key in bytes 11..18.
Bytes Session30::KeyForToken(const Bytes& request)
{
    // Fixed bytes 00 00 08 at 12 to 14, then the 8-byte token at 15 to 22.
    if (request.size() != 23 || request[12] != 0x00 || request[13] != 0x00 || request[14] != 0x08)
        return Error(request, kMalformed);
    const keyset::MasterKey* master = keys_.Find(IndexOf(request));
    if (master == nullptr)
        return Error(request, kUnknownKey);
    const Bytes key = crypto::Des::Decrypt(master->value, Slice(request, 15, 8));
    Bytes answer = Good(request, 19);
    // Byte 9 stays 00 from Good, which gives the 00 08 length in bytes 9 and 10.
    answer[10] = 0x08;
    std::copy(key.begin(), key.end(), answer.begin() + 11);
    return answer;
}

// Request: header, factor count, factors (21 or 29 bytes). Answer (29
// bytes): the 16-byte key in bytes 9..24, its check value in 25..28.
Bytes Session30::WholeKey(const Bytes& request)
{
    if (request.size() != 21 && request.size() != 29)
        return Error(request, kMalformed);
    // The count is at byte 12 and the factors start at 13, giving 21 bytes for one factor or 29
    // for two.
    const std::vector<Bytes> factors = Factors(request, 12, 13);
    if (factors.empty())
        return Error(request, kMalformed);
    const keyset::MasterKey* master = keys_.Find(IndexOf(request));
    if (master == nullptr)
        return Error(request, kUnknownKey);
    const Bytes key = keyset::KeyDerivation::Diversify(master->value, factors);
    Bytes answer = Good(request, 29);
    std::copy(key.begin(), key.end(), answer.begin() + 9);
    const Bytes check = CheckValue(key);
    std::copy(check.begin(), check.end(), answer.begin() + 25);
    return answer;
}

// Request: header, 01, the card's diversification data, 00 08, the process
// data (31 bytes). Answer (19 bytes): 00 08 and the process key, from a
// load key (usage DLK) only.
Bytes Session30::ProcessKey(const Bytes& request)
{
    // Byte 12 is 01 (one factor), the card's data is at 13 to 20, 00 08 at 21 and 22, and the
    // process data at 23 to 30.
    if (request.size() != 31 || request[12] != 0x01 || request[21] != 0x00 || request[22] != 0x08)
        return Error(request, kMalformed);
    const keyset::MasterKey* master = keys_.Find(IndexOf(request));
    if (master == nullptr)
        return Error(request, kUnknownKey);
    // Checked only after the index lookup, so an unknown index reports unknown key rather than
    // wrong usage.
    if (master->usage != "DLK")
        return Error(request, kWrongUsage);
    const Bytes dlk = keyset::KeyDerivation::Diversify(master->value, {Slice(request, 13, 8)});
    const Bytes key = keyset::KeyDerivation::LoadSessionKey(dlk, Slice(request, 23, 8));
    Bytes answer = Good(request, 19);
    answer[10] = 0x08;
    std::copy(key.begin(), key.end(), answer.begin() + 11);
    return answer;
}

std::vector<Bytes> Session30::Factors(const Bytes& request, std::size_t countAt,
                                      std::size_t offset) const
{
    // The count must be 1 or 2 and the request must end exactly after the factors, e.g. count 2 at
    // offset 15 needs 31 bytes; an empty result tells the caller the request is malformed.
    const std::size_t count = request[countAt];
    if ((count != 1 && count != 2) || request.size() != offset + 8 * count)
        return {};
    std::vector<Bytes> factors;
    for (std::size_t i = 0; i < count; ++i)
        factors.push_back(Slice(request, offset + 8 * i, 8));
    return factors;
}

Bytes Session30::Good(const Bytes& request, std::size_t length) const
{
    // Bytes not filled in by the caller stay zero.
    Bytes answer(length, 0x00);
    answer[0] = 'A';
    answer[1] = request[0];
    answer[2] = request[1];
    return answer;
}

Bytes Session30::Error(const Bytes& request, std::uint8_t code) const
{
    Bytes answer(10, 0x00);
    answer[0] = 'E';
    // A request shorter than 2 bytes still gets an error answer, with its command bytes left zero.
    if (request.size() >= 2) {
        answer[1] = request[0];
        answer[2] = request[1];
    }
    answer[9] = code;
    return answer;
}

Bytes Session30::CheckValue(const Bytes& key) const
{
    Bytes check = keyset::KeyDerivation::CheckValue(key);
    // Flipping the first byte guarantees a check value that differs from the true one.
    if (faults_.badMac && !check.empty())
        check[0] ^= 0xFF;
    return check;
}

}  // namespace smsim
