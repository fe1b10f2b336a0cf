#pragma once

#include <gtk/gtk.h>

#include <string>

// A modal window laid out like a dialog template: positions and sizes are
// given in dialog units and every control sits where the template puts it.
// Enter presses OK (unless Cancel has the focus), Escape or closing the
// window presses Cancel.
class TemplateWindow {
public:
    // `width` and `height` in dialog units.
    TemplateWindow(const std::string& title, int width, int height);
    ~TemplateWindow();
    TemplateWindow(const TemplateWindow&) = delete;
    TemplateWindow& operator=(const TemplateWindow&) = delete;

    GtkWindow* Window() const { return GTK_WINDOW(window_); }

    // Puts a control at x, y; a width or height of 0 keeps its natural size.
    void Place(GtkWidget* widget, int x, int y, int width, int height);
    // A group box with its caption.
    void Group(const std::string& caption, int x, int y, int width, int height);
    // The OK (default) and Cancel push buttons.
    void Buttons(const std::string& ok, int okX, const std::string& cancel, int cancelX, int y);

    // Shows the window and waits for OK or Cancel; true for OK. `opened`
    // runs once the window is on the screen.
    bool Run(void (*opened)(void* context) = nullptr, void* context = nullptr);

    // "确认(&O)" -> "确认(_O)": the template's '&' marks the shortcut letter.
    static std::string Mnemonic(const std::string& text);
    // Pixels of a length in dialog units.
    static int Pixels(int units);

private:
    void Finish(bool ok);
    static gboolean OnKey(GtkWidget* widget, GdkEventKey* event, gpointer self);
    static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
    static void OnOk(GtkButton* button, gpointer self);
    static void OnCancel(GtkButton* button, gpointer self);

    GtkWidget* window_;
    GtkWidget* canvas_;
    GtkWidget* cancel_ = nullptr;
    GMainLoop* loop_;
    bool ok_ = false;
};
