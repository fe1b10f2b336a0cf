#pragma once

#include "UiFrontEnd.h"

namespace platform {

// The default front end for a host without a user interface: each message
// is one line on stderr, followed by a line for each maker's library that
// could not be loaded since the last message (which library, which folders
// were searched); nobody can consent, so questions answer Cancel and
// dialogs are cancelled.
class HeadlessFrontEnd final : public UiFrontEnd {
public:
    int MessageBox(TolvarMessageKind kind, const std::string& text) override;
    int ReaderDialog(TolvarReaderDialog& dialog) override;
    int SmDialog(TolvarSmDialog& dialog) override;
};

}  // namespace platform
