#pragma once

#include "CardSession.h"
#include "Response.h"

namespace sim {

// WRITE KEY 80 D4 01 keyId Lc || type || usage || change || next state ||
// version || algorithm || error counter || key, as the Watchdata, Mingwah
// and TECSUN builders make it: type bytes 30 to 38 for EXK, PIN, PUK, STK,
// IRK, DSK, DTK, DPK, DLK; a PIN of 1 to 6 bytes, every other key 8 or 16;
// the counter's high nibble the limit (0: not counted), the low one the
// tries left. Written through KeyStore into the current directory's key
// file. 6A86 for P1 other than 01, 6700 for a key of the wrong length, 6A80
// for an unknown type, a next state above 0F or more tries than the limit.
class WriteKeyCommand {
public:
    // How the command writes its usage and change conditions.
    enum class Conditions { HighLow, LowHigh };

    static Response Run(CardSession& session, const CommandApdu& apdu, Conditions order);
};

}  // namespace sim
