#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What a command trace may show of an exchange with a card or a PSAM. No
// key, PIN, PIN block or cryptogram ever appears in clear: the command's
// header (CLA INS P1 P2 Lc) is shown, and the bytes after it are written as
// "**" each, so the trace keeps the command's shape and length.
//
// Commands whose data is hidden (by instruction, whatever the class), and
// whose answer data is hidden as well:
//   20  VERIFY: a PIN, or a memory card's security code
//   24  CHANGE REFERENCE DATA (a memory card's codes), PIN RELOAD 84 24 00 01
//       (the encrypted PIN block), PIN UNBLOCK 84 24 00 00
//   2C  RESET RETRY COUNTER
//   5E  CHANGE PIN, RELOAD PIN
//   82  EXTERNAL AUTHENTICATE: the cryptogram
//   C6  the CRET transport key: its replacement and its check (84 C6)
//   D4  WRITE KEY: 80 D4 in clear, 84 D4 under secure messaging
//   FA  the PSAM's DES computations (80 FA 00 encryption, 80 FA 05 MAC):
//       the new PIN block, the challenge whose encryption authenticates,
//       and the answers, which are the cryptograms
//   E0  a file creation whose data begins with 3A: the CRET PIN file, which
//       carries the PIN
// Commands whose answer data alone is hidden:
//   88  INTERNAL AUTHENTICATE: the card's cryptogram
//   C0  GET RESPONSE: it may fetch the answer of any command above
// Status words are never hidden.
class TraceMask {
public:
    // The bytes before the data of a command: CLA INS P1 P2 Lc.
    static constexpr std::size_t kHeaderLength = 5;

    static bool HidesCommandData(const std::uint8_t* apdu, std::size_t length);
    static bool HidesAnswerData(const std::uint8_t* apdu, std::size_t length);

    // The command as upper-case hex, its data hidden when the rule says so.
    static std::string Command(const std::uint8_t* apdu, std::size_t length);
    // The answer data of the command as upper-case hex, hidden when the
    // rule says so.
    static std::string Answer(const std::uint8_t* apdu, std::size_t apduLength,
                              const std::uint8_t* data, std::size_t dataLength);

    // Upper-case hex of `bytes`, with the bytes from `hideFrom` on (up to
    // `hideTo`) written as "**": hidden bytes are never read.
    static std::string Hex(const std::uint8_t* bytes, std::size_t length, std::size_t hideFrom,
                           std::size_t hideTo);
};
