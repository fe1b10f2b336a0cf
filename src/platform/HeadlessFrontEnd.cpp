#include "HeadlessFrontEnd.h"

#include <cstdio>

#include "DynamicLibrary.h"

namespace platform {

int HeadlessFrontEnd::MessageBox(TolvarMessageKind kind, const std::string& text)
{
    std::fprintf(stderr, "TolvarICCard: %s\n", text.c_str());
    // The operator's message says only that the operation failed; the
    // libraries that did not load are named after it, for whoever can
    // install them.
    for (const std::string& failure : DynamicLibrary::TakeLoadFailures())
        std::fprintf(stderr, "TolvarICCard: %s\n", failure.c_str());
    return kind == TOLVAR_MESSAGE_QUESTION ? TOLVAR_ANSWER_CANCEL : TOLVAR_ANSWER_OK;
}

int HeadlessFrontEnd::ReaderDialog(TolvarReaderDialog& dialog)
{
    std::fprintf(stderr, "TolvarICCard: %s: no operator to answer, cancelled\n", dialog.title);
    return TOLVAR_ANSWER_CANCEL;
}

int HeadlessFrontEnd::SmDialog(TolvarSmDialog& dialog)
{
    std::fprintf(stderr, "TolvarICCard: %s: no operator to answer, cancelled\n", dialog.title);
    return TOLVAR_ANSWER_CANCEL;
}

}  // namespace platform
