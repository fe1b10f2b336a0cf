/*
 * Simulates a text-protocol encryption machine for one connection. Answer rejects requests that
 * are not all printable non-space ASCII, then dispatches on the first two characters to one
 * handler per command. Each handler checks the exact length and fixed fields, looks up keys in the
 * shared key set, and returns the reply code from Good followed by its payload, or a 10-character
 * string from Error. Two chains of state run across requests: "100" leaves a load key that the
 * next "C20" consumes, and "FC", "F0", "F2", "F4" must come in that order, each enabled by the one
 * before, until "FE" resets them. Key answers go through Sealed, which appends a shortened DES
 * MAC.
 */
#include "Session56.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "KeyDerivation.h"
#include "crypto/Des.h"
#include "text/HexText.h"

namespace smsim {
namespace {

constexpr const char* kKeyTail = "0000080000000000000000";
constexpr const char* kIkTail = "00000080000000000000000";

// False when the span runs past the end of the text, so short requests fail here; the bounds test
// comes first so the iterators stay inside the string.
bool IsDigits(const std::string& text, std::size_t offset, std::size_t count)
{
    return offset + count <= text.size() &&
           std::all_of(text.begin() + static_cast<std::ptrdiff_t>(offset),
                       text.begin() + static_cast<std::ptrdiff_t>(offset + count),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

// nullopt when the text is too short for the span; otherwise the result of HexText::ToBytes, which
// callers test for failure the same way as a range miss.
std::optional<Bytes> HexAt(const std::string& text, std::size_t offset, std::size_t digits)
{
    if (offset + digits > text.size())
        return std::nullopt;
    return HexText::ToBytes(std::string_view(text).substr(offset, digits));
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

Session56::Session56(const keyset::KeySet& keys, const Faults& faults)
    : keys_(keys), faults_(faults)
{
}

// Splits the index into three decimal fields: (index/10/32)%10, then (index/10)%32 as two digits,
// then index%10+1 as two digits. For 123: 12/32 = 0, 12%32 = 12, 3+1 = 4, giving "01204"; index 9
// gives "00010". The last field runs from 1 to 10 and the middle one stays below 32, so the text
// is always five characters and fits the 8-byte buffer.
std::string Session56::Location(std::uint16_t index)
{
    const int v = index;
    char text[8];
    std::snprintf(text, sizeof text, "%d%02d%02d", (v / 10 / 32) % 10, (v / 10) % 32, v % 10 + 1);
    return text;
}

std::optional<Bytes> Session56::Answer(const Bytes& request)
{
    const std::string text(request.begin(), request.end());
    // An empty request passes this test, since all_of holds on nothing, and is then caught by the
    // size check.
    const bool printable = std::all_of(text.begin(), text.end(),
                                       [](unsigned char c) { return c > ' ' && c <= '~'; });
    // With fewer than two characters Error has no command to raise and answers with "EE" in place
    // of a reply code.
    if (!printable || text.size() < 2)
        return AsBytes(Error(text, kMalformed));
    const std::string command = text.substr(0, 2);
    if (command == "F6") return AsBytes(Key(text));
    if (command == "10") return AsBytes(LoadKeyFor(text));
    if (command == "C2") return AsBytes(ProcessKey(text));
    if (command == "FC") return AsBytes(ACard(text));
    if (command == "F0") return AsBytes(LinkKey(text));
    if (command == "F2") return AsBytes(SelectIk(text));
    if (command == "F4") return AsBytes(HandOutIk(text));
    if (command == "FE") return AsBytes(EndSession(text));
    return AsBytes(Error(text, kUnknownCommand));
}

// "F6", IK index, factor count, key length code (1: 8 bytes, 2: 16 bytes),
// key location, 1 or 2 factors, fixed tail. Answer: the key encrypted under
// the IK, then the MAC under the IK.
std::string Session56::Key(const std::string& request)
{
    // Guards requests shorter than four characters; factors stays 0 for any count other than '1'
    // or '2', and the request then fails the check below.
    const char count = request.size() > 3 ? request[3] : '\0';
    const std::size_t factors = count == '1' ? 1 : (count == '2' ? 2 : 0);
    // One factor needs 48 characters and two need 64: command, IK index, count, length code and
    // location take 10, each factor 16 hex digits, and the tail 22.
    const std::size_t length = 10 + 16 * factors + 22;
    // The length test runs before request[4] is read, so that index is in range.
    if (factors == 0 || request.size() != length || (request[4] != '1' && request[4] != '2') ||
        !IsDigits(request, 5, 5) || request.compare(10 + 16 * factors, 22, kKeyTail) != 0)
        return Error(request, kMalformed);
    std::vector<Bytes> factorBytes;
    for (std::size_t i = 0; i < factors; ++i) {
        const auto factor = HexAt(request, 10 + 16 * i, 16);
        if (!factor)
            return Error(request, kMalformed);
        factorBytes.push_back(*factor);
    }
    // Checks run in the order format, factors, IK, location, so a request with several faults
    // reports the first one.
    const Bytes* ik = keys_.Ik(request[2]);
    if (ik == nullptr)
        return Error(request, kUnknownIk);
    const keyset::MasterKey* master = AtLocation(request.substr(5, 5));
    if (master == nullptr)
        return Error(request, kUnknownKey);
    // The master key at the location is diversified with the factors in request order, then cut to
    // 8 bytes for length code '1' or to 16 for '2'.
    const Bytes key = keyset::KeyDerivation::Shorten(
        keyset::KeyDerivation::Diversify(master->value, factorBytes), request[4] == '1' ? 8 : 16);
    return Good(request) + Sealed(*ik, crypto::Des::Encrypt(*ik, key));
}

// "100", key location, the card's diversification data: the machine keeps
// the card's load key for the next "C20".
std::string Session56::LoadKeyFor(const std::string& request)
{
    if (request.size() != 24 || request[2] != '0' || !IsDigits(request, 3, 5))
        return Error(request, kMalformed);
    const auto factor = HexAt(request, 8, 16);
    if (!factor)
        return Error(request, kMalformed);
    const keyset::MasterKey* master = AtLocation(request.substr(3, 5));
    if (master == nullptr)
        return Error(request, kUnknownKey);
    // Only a key with usage "DLK" may give a load key; any other key answers kWrongKey.
    if (master->usage != "DLK")
        return Error(request, kWrongKey);
    // Replaces any load key still pending from an earlier "100".
    pendingLoadKey_ = keyset::KeyDerivation::Diversify(master->value, {*factor});
    return Good(request);
}

// "C20", the process data: answered with the process key in clear hex.
std::string Session56::ProcessKey(const std::string& request)
{
    if (request.size() != 19 || request[2] != '0')
        return Error(request, kMalformed);
    const auto data = HexAt(request, 3, 16);
    if (!data)
        return Error(request, kMalformed);
    // kOutOfOrder when no "100" has succeeded since the last "C20".
    if (pendingLoadKey_.empty())
        return Error(request, kOutOfOrder);
    const Bytes key = keyset::KeyDerivation::LoadSessionKey(pendingLoadKey_, *data);
    // Cleared after use, so each "100" serves exactly one "C20".
    pendingLoadKey_.clear();
    return Good(request) + HexText::FromBytes(key);
}

// "FC", the A card's 8-character code.
std::string Session56::ACard(const std::string& request)
{
    if (request.size() != 10)
        return Error(request, kMalformed);
    // A wrong code also withdraws an earlier acceptance, so a following "F0" fails with
    // kOutOfOrder.
    aCardAccepted_ = request.compare(2, 8, keys_.aCardCode) == 0;
    if (!aCardAccepted_)
        return Error(request, kWrongACard);
    return Good(request);
}

// "F0", the link key in hex.
std::string Session56::LinkKey(const std::string& request)
{
    // The hex is parsed here only to validate it; the value is parsed again below.
    if (request.size() != 34 || !HexAt(request, 2, 32))
        return Error(request, kMalformed);
    if (!aCardAccepted_)
        return Error(request, kOutOfOrder);
    const auto key = HexAt(request, 2, 32);
    // The 16 parsed bytes are compared with the key set's linkKey string taken byte for byte; a
    // mismatch clears this flag but leaves the A card accepted.
    linkKeyAccepted_ = *key == AsBytes(keys_.linkKey);
    if (!linkKeyAccepted_)
        return Error(request, kWrongKey);
    return Good(request);
}

// "F2", IK index, "0".
std::string Session56::SelectIk(const std::string& request)
{
    if (request.size() != 4 || request[3] != '0')
        return Error(request, kMalformed);
    if (!linkKeyAccepted_)
        return Error(request, kOutOfOrder);
    if (keys_.Ik(request[2]) == nullptr)
        return Error(request, kUnknownIk);
    // Set only after the IK was found in the key set, which HandOutIk relies on when it
    // dereferences the same lookup.
    selectedIk_ = request[2];
    return Good(request);
}

// "F4", IK index, fixed tail: the selected IK encrypted under the link key,
// with the MAC under the link key.
std::string Session56::HandOutIk(const std::string& request)
{
    if (request.size() != 26 || request.compare(3, 23, kIkTail) != 0)
        return Error(request, kMalformed);
    // The IK index must equal the one chosen by the last successful "F2"; '\0' means none was
    // chosen since the start or the last "FE".
    if (selectedIk_ == '\0' || selectedIk_ != request[2])
        return Error(request, kOutOfOrder);
    const Bytes linkKey = AsBytes(keys_.linkKey);
    // The IK is encrypted and sealed under the link key from the key set, the same bytes the
    // client had to send in "F0".
    return Good(request) + Sealed(linkKey, crypto::Des::Encrypt(linkKey, *keys_.Ik(selectedIk_)));
}

// "FE": the A-card session ends.
std::string Session56::EndSession(const std::string& request)
{
    if (request.size() != 2)
        return Error(request, kMalformed);
    // pendingLoadKey_ is left alone, so a "100" sent before "FE" still serves a later "C20".
    aCardAccepted_ = false;
    linkKeyAccepted_ = false;
    selectedIk_ = '\0';
    return Good(request);
}

const keyset::MasterKey* Session56::AtLocation(const std::string& location) const
{
    // Linear search; if two keys map to the same location, the first in masterKeys wins.
    for (const keyset::MasterKey& key : keys_.masterKeys)
        if (Location(key.index) == location)
            return &key;
    return nullptr;
}

std::string Session56::Good(const std::string& request) const
{
    // Raises the second character one step in hex order, wrapping F to 0: "F6" gives "F7", "C2"
    // gives "C3", "FF" gives "F0". Lowercase hex comes back uppercase, and a non-hex character is
    // kept as it is.
    std::string reply = request.substr(0, 2);
    static const std::string digits = "0123456789ABCDEF";
    const auto at = digits.find(static_cast<char>(std::toupper(static_cast<unsigned char>(reply[1]))));
    reply[1] = at == std::string::npos ? reply[1] : digits[(at + 1) % 16];
    return reply + "00";
}

std::string Session56::Error(const std::string& request, int code) const
{
    // Reply code from Good, or "EE" for a request too short to carry a command.
    std::string reply = request.size() >= 2 ? Good(request).substr(0, 2) : "EE";
    char text[16];
    // For kMalformed on "F6": "F7" + "01" + "ERROR" + "1" gives "F701ERROR1", ten characters
    // inside the 16-byte buffer.
    std::snprintf(text, sizeof text, "%s%02dERROR%d", reply.c_str(), code, code % 10);
    return text;
}

std::string Session56::Sealed(const Bytes& key, const Bytes& payload) const
{
    // MAC with an all-zero 8-byte starting block, kept to its first 4 bytes (8 hex characters);
    // the bad-mac fault flips every bit of the first byte.
    Bytes mac = crypto::Des::Mac(key, Bytes(8, 0x00), payload);
    mac.resize(4);
    if (faults_.badMac)
        mac[0] ^= 0xFF;
    return HexText::FromBytes(payload) + HexText::FromBytes(mac);
}

}  // namespace smsim
