/*
 * Builds the encryption-machine settings dialog from a request: two two-button groups, a
 * four-field address control, a port entry, and OK and Cancel. ShowNotice runs once the window is
 * on screen and shows any notice modally over it. After OK, the group indices, the four address
 * fields and the raw port text form the answer; Cancel answers only cancel.
 */
#include "SmWindow.h"

#include <gtk/gtk.h>

#include <cstdlib>

#include "AddressEntry.h"
#include "MessageWindow.h"
#include "RadioGroup.h"
#include "TemplateWindow.h"

namespace {

// Context passed through TemplateWindow::Run's void pointer to ShowNotice. It points at locals of
// Run that live until the dialog's loop has ended.
struct Opening {
    const platform::DialogWire* request;
    TemplateWindow* window;
    GtkWidget* port;
};

void ShowNotice(void* context)
{
    const auto* opening = static_cast<const Opening*>(context);
    const std::string notice = opening->request->Value("notice");
    // Without a notice, the dialog opens with no box and focus is left alone.
    if (notice.empty())
        return;
    MessageWindow box(opening->request->Value("caption"), "notice", notice);
    box.SetButtons(opening->request->Value("ok"), "");
    box.Run(opening->window->Window());
    gtk_widget_grab_focus(opening->port);
}

// Returns an empty string when the request lists fewer values than there are buttons, so a short
// list still yields both buttons.
std::string Text(const std::vector<std::string>& list, std::size_t index)
{
    return index < list.size() ? list[index] : std::string();
}

}  // namespace

platform::DialogWire SmWindow::Run(const platform::DialogWire& request)
{
    TemplateWindow window(request.Value("title"), 187, 191);
    window.Group(request.Value("modeCaption"), 24, 13, 136, 35);
    window.Group(request.Value("modelCaption"), 24, 50, 136, 35);
    window.Group(request.Value("addressCaption"), 24, 87, 136, 35);
    window.Group(request.Value("portCaption"), 24, 124, 136, 35);

    const auto modes = request.Values("mode");
    RadioGroup mode;
    window.Place(mode.Add(Text(modes, 0)), 40, 29, 40, 10);
    window.Place(mode.Add(Text(modes, 1)), 103, 30, 40, 10);
    mode.Select(request.Number("modeIndex", -1));

    const auto models = request.Values("model");
    RadioGroup model;
    window.Place(model.Add(Text(models, 0)), 40, 65, 40, 10);
    window.Place(model.Add(Text(models, 1)), 103, 65, 48, 10);
    model.Select(request.Number("modelIndex", -1));

    AddressEntry address;
    int fields[4] = {-1, -1, -1, -1};
    const auto given = request.Values("address");
    // Reads at most four address values. A missing or empty field stays -1, and others go through
    // atoi, so text that is not a number becomes 0. For example, {"192","","1"} gives
    // {192,-1,1,-1}.
    for (std::size_t i = 0; i < 4 && i < given.size(); ++i)
        fields[i] = given[i].empty() ? -1 : std::atoi(given[i].c_str());
    address.Set(fields);
    window.Place(address.Widget(), 33, 100, 116, 15);

    GtkWidget* port = gtk_entry_new();
    gtk_entry_set_alignment(GTK_ENTRY(port), 1.0f);
    // With activates-default set, Enter in this field acts on the window's default button, OK.
    gtk_entry_set_max_length(GTK_ENTRY(port), 31);
    gtk_entry_set_activates_default(GTK_ENTRY(port), TRUE);
    gtk_entry_set_text(GTK_ENTRY(port), request.Value("portText").c_str());
    window.Place(port, 33, 135, 116, 15);

    window.Buttons(request.Value("ok"), 23, request.Value("cancel"), 107, 164);

    Opening opening{&request, &window, port};
    platform::DialogWire answer;
    if (!window.Run(&ShowNotice, &opening)) {
        answer.Add("answer", "cancel");
        return answer;
    }
    answer.Add("answer", "ok");
    answer.Add("modeIndex", mode.Selected());
    answer.Add("modelIndex", model.Selected());
    for (int i = 0; i < 4; ++i)
        answer.Add("address", address.Get(i));
    answer.Add("portText", gtk_entry_get_text(GTK_ENTRY(port)));
    return answer;
}
