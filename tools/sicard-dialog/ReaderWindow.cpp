/*
 * Builds the reader settings dialog from a request and turns the operator's choices back into an
 * answer. The model drop-down is filled from the request's model list, and up to six port buttons
 * sit at fixed template spots. Port buttons are matched by position to the request's portId list,
 * so the checked port travels as an identifier, not an index.
 */
#include "ReaderWindow.h"

#include <gtk/gtk.h>

#include "RadioGroup.h"
#include "TemplateWindow.h"

namespace {

struct Spot {
    int x;
    int y;
};
// Where the template puts the six port buttons, in the order of the group.
constexpr Spot kPortSpots[] = {{42, 69}, {102, 69}, {42, 87}, {102, 87}, {42, 105}, {102, 105}};

}  // namespace

platform::DialogWire ReaderWindow::Run(const platform::DialogWire& request)
{
    TemplateWindow window(request.Value("title"), 187, 153);
    window.Group(request.Value("modelCaption"), 22, 11, 138, 40);
    window.Group(request.Value("portCaption"), 22, 56, 138, 65);

    GtkWidget* models = gtk_combo_box_text_new();
    for (const auto& model : request.Values("model"))
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(models), model.c_str());
    // An index of -1, the default when the request has no modelIndex, leaves no model chosen.
    gtk_combo_box_set_active(GTK_COMBO_BOX(models), request.Number("modelIndex", -1));
    window.Place(models, 30, 27, 121, 0);

    RadioGroup ports;
    const auto ids = request.Values("portId");
    const auto texts = request.Values("portText");
    const int checked = request.Number("checkedPort", 0);
    int checkedIndex = -1;
    // Port texts beyond the six spots are dropped. A checkedPort that matches no identifier leaves
    // checkedIndex at -1, so Select checks none.
    for (std::size_t i = 0; i < texts.size() && i < std::size(kPortSpots); ++i) {
        window.Place(ports.Add(texts[i]), kPortSpots[i].x, kPortSpots[i].y, 32, 10);
        if (i < ids.size() && ids[i] == std::to_string(checked))
            checkedIndex = static_cast<int>(i);
    }
    ports.Select(checkedIndex);
    window.Buttons(request.Value("ok"), 23, request.Value("cancel"), 111, 126);

    platform::DialogWire answer;
    if (!window.Run()) {
        answer.Add("answer", "cancel");
        return answer;
    }
    answer.Add("answer", "ok");
    answer.Add("modelIndex", gtk_combo_box_get_active(GTK_COMBO_BOX(models)));
    const int port = ports.Selected();
    // Maps the button index back to its identifier. With no button checked, or a checked one that
    // has no identifier, the answer is 0.
    answer.Add("checkedPort", port >= 0 && port < static_cast<int>(ids.size()) ? ids[port] : "0");
    return answer;
}
