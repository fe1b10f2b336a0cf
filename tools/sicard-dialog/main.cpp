// sicard-dialog: shows one message box or settings dialog of the card
// library as a real window and hands the operator's answer back. The card
// library starts it for every message, so that no toolkit ever runs inside
// the host's process; docs/desktop.md describes the exchange.
#include <gtk/gtk.h>

#include <cstdlib>

#include "Channel.h"
#include "MessageWindow.h"
#include "ReaderWindow.h"
#include "SmWindow.h"

namespace {

// Exit status when no window can be shown; the library then answers
// without one.
constexpr int kNoDisplay = 3;
constexpr int kBadRequest = 2;

platform::DialogWire ShowMessage(const platform::DialogWire& request)
{
    MessageWindow box(request.Value("caption"), request.Value("kind"), request.Value("text"));
    box.SetButtons(request.Value("ok"), request.Value("cancel"));
    platform::DialogWire answer;
    answer.Add("answer", box.Run() ? "ok" : "cancel");
    return answer;
}

}  // namespace

int main(int argc, char** argv)
{
    Channel::Keep();
    const platform::DialogWire request = Channel::ReadRequest();
    const std::string dialog = request.Value("dialog");
    if (dialog != "message" && dialog != "reader" && dialog != "sm")
        return kBadRequest;
    // The accessibility bridge is not needed for one dialog and complains
    // on sessions without its bus.
    setenv("NO_AT_BRIDGE", "1", 0);
    if (!gtk_init_check(&argc, &argv))
        return kNoDisplay;

    if (dialog == "message")
        Channel::Answer(ShowMessage(request));
    else if (dialog == "reader")
        Channel::Answer(ReaderWindow::Run(request));
    else
        Channel::Answer(SmWindow::Run(request));
    return 0;
}
