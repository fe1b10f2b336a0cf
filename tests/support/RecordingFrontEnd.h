#pragma once

#include <string>
#include <vector>

#include "platform/OperatorUi.h"
#include "platform/UiFrontEnd.h"

// A front end for unit tests: records every message and answers questions
// with a scripted button. Install() makes it the library's current front end
// until the returned guard goes away.
class RecordingFrontEnd final : public platform::UiFrontEnd {
public:
    struct Message {
        TolvarMessageKind kind;
        std::string text;
    };

    int MessageBox(TolvarMessageKind kind, const std::string& text) override;
    int ReaderDialog(TolvarReaderDialog& dialog) override;
    int SmDialog(TolvarSmDialog& dialog) override;

    std::vector<Message> messages;
    int questionAnswer = TOLVAR_ANSWER_CANCEL;

    // Installs a recorder and removes it (headless again) when the guard dies.
    class Guard {
    public:
        Guard();
        ~Guard();
        RecordingFrontEnd& operator*() { return *recorder_; }
        RecordingFrontEnd* operator->() { return recorder_; }

    private:
        RecordingFrontEnd* recorder_;
    };
};
