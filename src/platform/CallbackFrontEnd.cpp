/*
 * Forwards each operator message and dialog to the host's registered callbacks with the host's
 * context, and reduces every reply to OK or Cancel. A dialog whose callback is null is answered
 * Cancel without a call.
 */
#include "CallbackFrontEnd.h"

namespace platform {
namespace {

int AsAnswer(int pressed)
{
    // Any reply but OK, such as -1 or an unknown code, counts as Cancel.
    return pressed == TOLVAR_ANSWER_OK ? TOLVAR_ANSWER_OK : TOLVAR_ANSWER_CANCEL;
}

}  // namespace

CallbackFrontEnd::CallbackFrontEnd(const TolvarOperatorUi& callbacks) : callbacks_(callbacks) {}

int CallbackFrontEnd::MessageBox(TolvarMessageKind kind, const std::string& text)
{
    return AsAnswer(callbacks_.messageBox(callbacks_.context, kind, text.c_str()));
}

int CallbackFrontEnd::ReaderDialog(TolvarReaderDialog& dialog)
{
    if (callbacks_.readerDialog == nullptr)
        return TOLVAR_ANSWER_CANCEL;
    return AsAnswer(callbacks_.readerDialog(callbacks_.context, &dialog));
}

int CallbackFrontEnd::SmDialog(TolvarSmDialog& dialog)
{
    if (callbacks_.smDialog == nullptr)
        return TOLVAR_ANSWER_CANCEL;
    return AsAnswer(callbacks_.smDialog(callbacks_.context, &dialog));
}

}  // namespace platform
