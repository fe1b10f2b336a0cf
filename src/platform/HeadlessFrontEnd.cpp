#include "HeadlessFrontEnd.h"

#include <cstdio>

namespace platform {

int HeadlessFrontEnd::MessageBox(TolvarMessageKind kind, const std::string& text)
{
    std::fprintf(stderr, "TolvarICCard: %s\n", text.c_str());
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
