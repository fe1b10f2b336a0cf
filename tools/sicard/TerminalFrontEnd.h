#pragma once

#include <cstdio>

#include "TolvarICCard.h"

// The operator's side of the card library on a terminal: messages are
// printed, questions and the two settings dialogs are answered by typing.
// At the end of input every question answers Cancel and every dialog is
// cancelled, so a script never consents by accident.
class TerminalFrontEnd {
public:
    TerminalFrontEnd(std::FILE* in, std::FILE* out);

    // The callbacks to register with TolvarSetOperatorUi.
    TolvarOperatorUi Callbacks();

private:
    static int OnMessage(void* context, int kind, const char* text);
    static int OnReaderDialog(void* context, TolvarReaderDialog* dialog);
    static int OnSmDialog(void* context, TolvarSmDialog* dialog);

    // A line typed by the operator, without its end; false at the end of input.
    bool ReadLine(const char* prompt, char* line, int size);
    bool Confirm();

    std::FILE* in_;
    std::FILE* out_;
};
