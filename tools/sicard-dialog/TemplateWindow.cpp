/*
 * Lays out a modal GTK window from template coordinates on a fixed-position canvas, doubling every
 * dialog unit into pixels. Callers place their controls and call Buttons before Run. Run shows the
 * window, tells the channel it is shown, runs the optional opened callback, then blocks in its own
 * main loop. The loop runs until OK, Cancel, Escape, Enter or closing the window calls Finish,
 * which records the result and quits the loop.
 */
#include "TemplateWindow.h"

#include "Channel.h"

namespace {

// The templates were drawn for a 9-point font, where a dialog unit is about
// one and a half pixels; GTK's controls are roomier, so one unit is two.
constexpr int kPixelsPerUnit = 2;

}  // namespace

TemplateWindow::TemplateWindow(const std::string& title, int width, int height)
    : window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
      canvas_(gtk_fixed_new()),
      loop_(g_main_loop_new(nullptr, FALSE))
{
    gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    gtk_window_set_modal(GTK_WINDOW(window_), TRUE);
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_widget_set_size_request(canvas_, Pixels(width), Pixels(height));
    gtk_container_add(GTK_CONTAINER(window_), canvas_);
    // The handlers get this object as self, so it must stay at this address while the window
    // exists; copying is deleted.
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
}

TemplateWindow::~TemplateWindow()
{
    gtk_widget_destroy(window_);
    g_main_loop_unref(loop_);
}

int TemplateWindow::Pixels(int units) { return units * kPixelsPerUnit; }

// Turns the template's '&' into GTK's '_' and doubles a literal '_' so it is not read as a
// mnemonic. For example, "A_B(&C)" becomes "A__B(_C)".
std::string TemplateWindow::Mnemonic(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += '_';
        else if (c == '_')
            out += "__";
        else
            out += c;
    }
    return out;
}

void TemplateWindow::Place(GtkWidget* widget, int x, int y, int width, int height)
{
    // A width or height of 0 or less passes -1, which asks GTK for the natural size. For example,
    // Place(w, 30, 27, 121, 0) puts w at pixel 60,54, 242 pixels wide.
    gtk_widget_set_size_request(widget, width > 0 ? Pixels(width) : -1,
                                height > 0 ? Pixels(height) : -1);
    gtk_fixed_put(GTK_FIXED(canvas_), widget, Pixels(x), Pixels(y));
}

void TemplateWindow::Group(const std::string& caption, int x, int y, int width, int height)
{
    Place(gtk_frame_new(caption.c_str()), x, y, width, height);
}

void TemplateWindow::Buttons(const std::string& ok, int okX, const std::string& cancel,
                             int cancelX, int y)
{
    GtkWidget* okButton = gtk_button_new_with_mnemonic(Mnemonic(ok).c_str());
    cancel_ = gtk_button_new_with_mnemonic(Mnemonic(cancel).c_str());
    Place(okButton, okX, y, 50, 14);
    Place(cancel_, cancelX, y, 50, 14);
    // OK must be allowed to be a default before the window can make it its default widget.
    gtk_widget_set_can_default(okButton, TRUE);
    gtk_window_set_default(GTK_WINDOW(window_), okButton);
    g_signal_connect(okButton, "clicked", G_CALLBACK(OnOk), this);
    g_signal_connect(cancel_, "clicked", G_CALLBACK(OnCancel), this);
}

bool TemplateWindow::Run(void (*opened)(void* context), void* context)
{
    gtk_widget_show_all(window_);
    Channel::Shown();
    if (opened != nullptr)
        opened(context);
    g_main_loop_run(loop_);
    // The window is only hidden here and is destroyed by the destructor, so callers can still read
    // the controls' values after Run returns.
    gtk_widget_hide(window_);
    return ok_;
}

void TemplateWindow::Finish(bool ok)
{
    ok_ = ok;
    g_main_loop_quit(loop_);
}

gboolean TemplateWindow::OnKey(GtkWidget*, GdkEventKey* event, gpointer self)
{
    auto* window = static_cast<TemplateWindow*>(self);
    switch (event->keyval) {
    case GDK_KEY_Escape:
        window->Finish(false);
        return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        // Enter finishes as OK unless Cancel has the focus. Without a Buttons call, cancel_ is
        // null and Enter always means OK.
        window->Finish(gtk_window_get_focus(GTK_WINDOW(window->window_)) != window->cancel_);
        return TRUE;
    default:
        return FALSE;
    }
}

gboolean TemplateWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self)
{
    static_cast<TemplateWindow*>(self)->Finish(false);
    // Returning TRUE stops the default handler, so the window is not destroyed while Run is
    // waiting on the loop.
    return TRUE;
}

void TemplateWindow::OnOk(GtkButton*, gpointer self) { static_cast<TemplateWindow*>(self)->Finish(true); }

void TemplateWindow::OnCancel(GtkButton*, gpointer self)
{
    static_cast<TemplateWindow*>(self)->Finish(false);
}
