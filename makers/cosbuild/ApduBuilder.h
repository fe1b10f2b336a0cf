#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace cosbuild {

// One command APDU being assembled: the four header bytes, then optional
// command data (sent with its Lc byte) and an optional Le byte. Data given
// as hex text that is null or malformed does not throw: it marks the APDU
// invalid, and a batch holding an invalid APDU is never written.
class ApduBuilder {
public:
    // The longest APDU a command string can carry (its length is one byte).
    static constexpr std::size_t kMaxLength = 255;

    ApduBuilder(std::uint8_t cla, std::uint8_t ins, std::uint8_t p1, std::uint8_t p2);

    // Appends bytes to the command data.
    ApduBuilder& Data(std::uint8_t byte);
    ApduBuilder& Data(const std::vector<std::uint8_t>& bytes);
    // Appends the bytes of a hex text (either case, even digit count).
    ApduBuilder& Data(const char* hex);
    // Sets the expected answer length (a final byte after the data).
    ApduBuilder& Le(std::uint8_t le);

    // True when every piece of data was well formed, the data fits its
    // one-byte Lc and the whole APDU fits kMaxLength.
    bool IsValid() const;
    // CLA INS P1 P2, then Lc and the data when there is data, then Le when set.
    std::vector<std::uint8_t> Bytes() const;

private:
    std::uint8_t header_[4];
    std::vector<std::uint8_t> data_;
    std::optional<std::uint8_t> le_;
    bool wellFormed_ = true;
};

}  // namespace cosbuild
