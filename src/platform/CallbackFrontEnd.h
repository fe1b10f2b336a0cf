#pragma once

#include "UiFrontEnd.h"

namespace platform {

// The front end a host registered through TolvarSetOperatorUi: every call is
// handed to the host's callbacks with the host's context.
class CallbackFrontEnd final : public UiFrontEnd {
public:
    explicit CallbackFrontEnd(const TolvarOperatorUi& callbacks);
    int MessageBox(TolvarMessageKind kind, const std::string& text) override;
    int ReaderDialog(TolvarReaderDialog& dialog) override;
    int SmDialog(TolvarSmDialog& dialog) override;

private:
    TolvarOperatorUi callbacks_;
};

}  // namespace platform
