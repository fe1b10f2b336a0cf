/*
 * Install gives ownership of a new quiet front end to OperatorUi but returns a reference, so the
 * caller can still change answerOk afterwards.
 */
#include "QuietFrontEnd.h"

#include <memory>

#include "platform/OperatorUi.h"

QuietFrontEnd& QuietFrontEnd::Install()
{
    auto frontEnd = std::make_unique<QuietFrontEnd>();
    QuietFrontEnd& installed = *frontEnd;
    platform::OperatorUi::SetFrontEnd(std::move(frontEnd));
    return installed;
}

int QuietFrontEnd::MessageBox(TolvarMessageKind kind, const std::string&)
{
    if (kind == TOLVAR_MESSAGE_QUESTION)
        return answerOk ? TOLVAR_ANSWER_OK : TOLVAR_ANSWER_CANCEL;
    return TOLVAR_ANSWER_OK;
}
