#pragma once

#include "TolvarICCard.h"

// The encryption-machine settings dialog "加密机设置": connection mode
// (front-end host or encryption machine), encryption-machine model, IPv4
// address and TCP port. It reads and writes no file and opens nothing; the
// caller takes the four values after DoModal returned true.
class SMSetup {
public:
    SMSetup();

    // Runs the dialog through the operator UI. An OK whose port field is not
    // an integer is refused with a notice and the dialog is shown again;
    // true after an accepted OK, false after Cancel.
    bool DoModal();

    // After OK: the address as dotted-decimal text (at most 15 characters).
    char ipText[16] = {};
    // 0 = "三零所", 1 = "五十六所", -1 = none chosen.
    int smTypeIndex = -1;
    int portNumber = 0;
    // 0 = "前置机", 1 = "加密机", -1 = none chosen.
    int modeIndex = -1;

private:
    void Fill(TolvarSmDialog& dialog) const;
    void TakeAddress(const TolvarSmDialog& dialog);
};
