/*
 * Implements the recording front end and the guard that installs it. The guard keeps a raw pointer
 * before it hands the owning pointer to OperatorUi, and its destructor sets the front end back to
 * null.
 */
#include "RecordingFrontEnd.h"

#include <memory>

int RecordingFrontEnd::MessageBox(TolvarMessageKind kind, const std::string& text)
{
    messages.push_back({kind, text});
    return kind == TOLVAR_MESSAGE_QUESTION ? questionAnswer : TOLVAR_ANSWER_OK;
}

// Dialogs are not scripted here: each is cancelled and left untouched.
int RecordingFrontEnd::ReaderDialog(TolvarReaderDialog&) { return TOLVAR_ANSWER_CANCEL; }

int RecordingFrontEnd::SmDialog(TolvarSmDialog&) { return TOLVAR_ANSWER_CANCEL; }

RecordingFrontEnd::Guard::Guard()
{
    auto recorder = std::make_unique<RecordingFrontEnd>();
    recorder_ = recorder.get();
    platform::OperatorUi::SetFrontEnd(std::move(recorder));
}

RecordingFrontEnd::Guard::~Guard() { platform::OperatorUi::SetFrontEnd(nullptr); }
