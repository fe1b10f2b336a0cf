/*
 * Turns a step's Outcome into the host's 1 or 0, showing any pending message; a Shown failure
 * shows nothing more.
 */
#include "work/Outcome.h"

#include "platform/OperatorUi.h"
#include "work/CardWork.h"

int Outcome::Report() const
{
    switch (kind_) {
    case Kind::Done: return 1;
    case Kind::Plain: platform::OperatorUi::Show(text_); return 0;
    case Kind::Status: CardWork::ShowError(text_.c_str(), status_); return 0;
    case Kind::Shown: return 0;
    }
    return 0;
}
