/*
 * Sends every operator message and settings dialog through one front end chosen at call time: the
 * host's installed one when present, else the default. Each message is first appended to the file
 * SICARD_MESSAGE_LOG names, then shown, and the front end's answer becomes a bool for questions
 * and dialogs.
 */
#include "OperatorUi.h"

#include <cstdio>
#include <cstdlib>

#include "DefaultFrontEnd.h"

namespace platform {
namespace {

std::unique_ptr<UiFrontEnd>& Installed()
{
    static std::unique_ptr<UiFrontEnd> frontEnd;
    return frontEnd;
}

}  // namespace

void OperatorUi::Show(const std::string& text) { Message(TOLVAR_MESSAGE_PLAIN, text); }

void OperatorUi::ShowError(const std::string& text) { Message(TOLVAR_MESSAGE_ERROR, text); }

void OperatorUi::ShowNotice(const std::string& text) { Message(TOLVAR_MESSAGE_NOTICE, text); }

bool OperatorUi::Ask(const std::string& text)
{
    return Message(TOLVAR_MESSAGE_QUESTION, text) == TOLVAR_ANSWER_OK;
}

bool OperatorUi::RunReaderDialog(TolvarReaderDialog& dialog)
{
    return Current().ReaderDialog(dialog) == TOLVAR_ANSWER_OK;
}

bool OperatorUi::RunSmDialog(TolvarSmDialog& dialog)
{
    return Current().SmDialog(dialog) == TOLVAR_ANSWER_OK;
}

void OperatorUi::SetFrontEnd(std::unique_ptr<UiFrontEnd> frontEnd)
{
    Installed() = std::move(frontEnd);
}

int OperatorUi::Message(TolvarMessageKind kind, const std::string& text)
{
    // Logged before showing, so the line is written even while a box still waits for the operator.
    AppendToLog(kind, text);
    return Current().MessageBox(kind, text);
}

UiFrontEnd& OperatorUi::Current()
{
    auto& installed = Installed();
    return installed ? *installed : DefaultFrontEnd();
}

void OperatorUi::AppendToLog(TolvarMessageKind kind, const std::string& text)
{
    const char* path = std::getenv("SICARD_MESSAGE_LOG");
    if (path == nullptr || *path == '\0')
        return;
    std::FILE* log = std::fopen(path, "a");
    if (log == nullptr)
        return;
    // Line breaks become spaces so each message stays one log line: "Card\nremoved" as an error
    // logs "error", a tab, then "Card removed".
    std::string line = text;
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::fprintf(log, "%s\t%s\n", KindName(kind), line.c_str());
    std::fclose(log);
}

const char* OperatorUi::KindName(TolvarMessageKind kind)
{
    switch (kind) {
    case TOLVAR_MESSAGE_ERROR: return "error";
    case TOLVAR_MESSAGE_QUESTION: return "question";
    case TOLVAR_MESSAGE_NOTICE: return "notice";
    case TOLVAR_MESSAGE_PLAIN: break;
    }
    // Also the name for any value outside the four kinds.
    return "plain";
}

}  // namespace platform
