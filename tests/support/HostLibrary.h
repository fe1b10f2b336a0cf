#pragma once

#include <string>
#include <vector>

#include "TolvarICCard.h"

// libTolvarICCard.so loaded with dlopen, as a host application loads it, with
// a front end registered that records every message and answers questions
// and dialogs as the test scripted them.
class HostLibrary {
public:
    struct Message {
        int kind;
        std::string text;
    };

    HostLibrary();  // loads SICARD_LIB_DIR/libTolvarICCard.so; throws when it cannot
    ~HostLibrary();
    HostLibrary(const HostLibrary&) = delete;
    HostLibrary& operator=(const HostLibrary&) = delete;

    // The address of an exported function, typed.
    template <typename Fn>
    Fn Get(const char* name) const { return reinterpret_cast<Fn>(Symbol(name)); }
    void* Symbol(const char* name) const;

    // Routes the operator UI to this object (done by the constructor).
    void RegisterFrontEnd();

    std::vector<Message> messages;
    int questionAnswer = TOLVAR_ANSWER_CANCEL;
    // Scripted dialog answers; a dialog with no script left is cancelled.
    std::vector<TolvarReaderDialog> readerDialogAnswers;
    std::vector<int> readerDialogButtons;
    std::vector<TolvarSmDialog> smDialogAnswers;
    std::vector<int> smDialogButtons;
    std::vector<TolvarSmDialog> smDialogsShown;
    std::vector<TolvarReaderDialog> readerDialogsShown;

private:
    static int OnMessage(void* context, int kind, const char* text);
    static int OnReaderDialog(void* context, TolvarReaderDialog* dialog);
    static int OnSmDialog(void* context, TolvarSmDialog* dialog);

    void* handle_ = nullptr;
};
