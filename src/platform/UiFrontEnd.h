#pragma once

#include <string>

#include "TolvarICCard.h"

namespace platform {

// One way of showing messages and settings dialogs to the operator.
// Message boxes return TOLVAR_ANSWER_OK or TOLVAR_ANSWER_CANCEL; dialogs
// return TOLVAR_ANSWER_OK after writing the operator's choice back.
class UiFrontEnd {
public:
    virtual ~UiFrontEnd() = default;
    virtual int MessageBox(TolvarMessageKind kind, const std::string& text) = 0;
    virtual int ReaderDialog(TolvarReaderDialog& dialog) = 0;
    virtual int SmDialog(TolvarSmDialog& dialog) = 0;
};

}  // namespace platform
