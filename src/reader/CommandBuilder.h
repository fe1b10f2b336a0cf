#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Composes a command string (see CommandString) from APDUs given as hex
// text, counting the APDUs and each APDU's bytes itself, and the Lc byte of
// an APDU whose data is joined at run time.
//
// An APDU that cannot be written as asked (an odd number of digits, a
// character that is not a hex digit, no bytes or more than 255, a header
// that is not 4 bytes, no data or more than 255 bytes of it) or a 256th APDU
// refuses the whole string: Text() is then empty, which CommandString::Parse,
// and so every reader, refuses before anything is sent. A string is never
// sent with some of its APDUs or a prefix that does not match them.
class CommandBuilder {
public:
    // One APDU: its hex parts joined in order.
    CommandBuilder& Add(std::initializer_list<std::string_view> parts);
    // One APDU with a data field: the 4-byte header (CLA INS P1 P2), the
    // data's length as Lc, then the data parts joined in order.
    CommandBuilder& AddWithData(std::string_view header,
                                std::initializer_list<std::string_view> data);

    // The command string, or an empty text when an APDU was refused.
    std::string Text() const;

private:
    void Append(const std::string& apdu);

    std::string apdus_;  // each APDU behind its length prefix
    unsigned count_ = 0;
    bool refused_ = false;
};
