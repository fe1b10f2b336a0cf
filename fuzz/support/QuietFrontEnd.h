#pragma once

#include "platform/UiFrontEnd.h"

// An operator who reads nothing: messages are not printed (a fuzz run
// would otherwise spend its time on the terminal), questions get the chosen
// answer and the settings dialogs are cancelled.
class QuietFrontEnd final : public platform::UiFrontEnd {
public:
    // Installs a quiet operator as the library's front end and returns it.
    static QuietFrontEnd& Install();

    int MessageBox(TolvarMessageKind kind, const std::string& text) override;
    int ReaderDialog(TolvarReaderDialog&) override { return TOLVAR_ANSWER_CANCEL; }
    int SmDialog(TolvarSmDialog&) override { return TOLVAR_ANSWER_CANCEL; }

    bool answerOk = false;
};
