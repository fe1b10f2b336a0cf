#pragma once

#include <cstdio>
#include <string>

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

    // A whole line typed by the operator, without its end; false at the end
    // of input. When the input is not a terminal the prompt ends its line,
    // so that what follows in the output does not run into it.
    bool ReadLine(const char* prompt, std::string& line);
    bool Confirm();

    std::FILE* in_;
    std::FILE* out_;
    bool interactive_;
};
