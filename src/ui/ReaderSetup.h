#pragma once

#include "TolvarICCard.h"

class CardWork;

// The reader settings dialog "IC卡设置": the operator picks the reader model
// from a list and the port from six buttons of one group. It reads and
// writes no file and opens nothing; the caller takes modelIndex and
// portText after DoModal returned true and judges whether they are usable.
class ReaderSetup {
public:
    explicit ReaderSetup(CardWork* owner);

    // Runs the dialog through the operator UI; true when closed with OK.
    bool DoModal();

    // After OK: the identifier of the checked port button, 0 when none.
    // Before opening: the button to check (0 or an unknown one checks none).
    int portChoice = 0;
    // After OK: "COM1" .. "COM4", "USB1", "USB2", or "UNKN" without a port.
    char portText[5] = {};
    CardWork* owner;
    // The selected entry of the model list: -1 until one is picked; only
    // the list's own indexes (0 to 3) count as a pick.
    int modelIndex = -1;

    // Port buttons, in the order of the group.
    static constexpr int kPortIds[TOLVAR_READER_PORTS] = {4002, 4003, 4004, 4005, 4015, 4016};
    static constexpr const char* kPortTexts[TOLVAR_READER_PORTS] = {"COM1", "COM2", "COM3",
                                                                    "COM4", "USB1", "USB2"};
    // The string table of the model list (entries 1001 to 1004): list index
    // 0 is the Mingwah reader, 1 Watchdata, 2 CRET, 3 TECSUN.
    static constexpr const char* kModelTexts[TOLVAR_READER_MODELS] = {"明华M&W", "握奇CRW-III",
                                                                      "卡来通CRET", "德生TECSUN"};
    // The button identifier of a port name; 0 for anything else.
    static int PortIdOf(const char* portName);

private:
    void Open(TolvarReaderDialog& dialog) const;
    void Accept(const TolvarReaderDialog& dialog);
};
