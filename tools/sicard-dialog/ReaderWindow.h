#pragma once

#include "platform/DialogWire.h"

// The reader settings dialog: the model drop-down list in its group box
// and the six port buttons of one group in theirs, OK and Cancel.
class ReaderWindow {
public:
    // Shows the dialog the request describes; the answer holds "answer"
    // (ok or cancel) and, after OK, "modelIndex" (-1 for none) and
    // "checkedPort" (the checked button's identifier, 0 for none).
    static platform::DialogWire Run(const platform::DialogWire& request);
};
