#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "TolvarICCard.h"

// TolvarICCard.dll loaded with LoadLibrary from the test host's folder, as a
// host loads it, and the operator messages a registered front end received.
class CardDll {
public:
    CardDll();
    ~CardDll();
    CardDll(const CardDll&) = delete;
    CardDll& operator=(const CardDll&) = delete;

    HMODULE Module() const { return module_; }
    void* ByName(const char* name) const;
    void* ByOrdinal(int ordinal) const;

    // A typed function by name, e.g. Get<decltype(&::OpenPort)>("OpenPort").
    template <typename Fn>
    Fn Get(const char* name) const { return reinterpret_cast<Fn>(ByName(name)); }

    // Registers callbacks that record every message (answering `answer`)
    // and run the given dialog callbacks (null: cancelled).
    void RecordMessages(int answer, int (*readerDialog)(void*, TolvarReaderDialog*) = nullptr,
                        int (*smDialog)(void*, TolvarSmDialog*) = nullptr);
    // Restores the library's own (native) front end.
    void NativeUi();

    std::vector<std::string> messages;  // "kind:text" of each message received
    int answer = TOLVAR_ANSWER_OK;

private:
    static int Message(void* context, int kind, const char* text);
    HMODULE module_ = nullptr;
};

// The folder of the running program, with a trailing backslash.
std::string ProgramFolder();
// Joins the recorded messages for a failure report.
std::string Joined(const std::vector<std::string>& texts);
