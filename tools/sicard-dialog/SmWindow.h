#pragma once

#include "platform/DialogWire.h"

// The encryption-machine settings dialog: the connection-mode and model
// button groups, the IPv4 address control, the port field, OK and Cancel.
// When the request carries a notice (the library refused the last OK), the
// dialog opens with the values the operator had entered and shows the
// notice over itself, then puts the cursor in the port field.
class SmWindow {
public:
    // The answer holds "answer" (ok or cancel) and, after OK, "modeIndex"
    // and "modelIndex" (-1 for none), four "address" fields (-1 for an empty
    // one) and "portText", the port field as typed.
    static platform::DialogWire Run(const platform::DialogWire& request);
};
