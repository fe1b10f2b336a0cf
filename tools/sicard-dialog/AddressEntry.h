#pragma once

#include <gtk/gtk.h>

// An IPv4 address control: four fields of up to three digits separated by
// points. Only digits go in; a field above 255 becomes 255; a third digit
// or a point moves on to the next field. An empty field reads as -1, which
// the library takes as 0.
class AddressEntry {
public:
    AddressEntry();

    GtkWidget* Widget() const { return box_; }
    // Fills the fields; -1 leaves one empty.
    void Set(const int values[4]);
    // The value of a field, -1 when it is empty.
    int Get(int index) const;

private:
    int IndexOf(GtkWidget* field) const;
    void MoveOn(GtkWidget* field);
    static void OnInsert(GtkEditable* editable, gchar* text, gint length, gint* position,
                         gpointer self);
    static void OnChanged(GtkEditable* editable, gpointer self);
    static gboolean OnKey(GtkWidget* widget, GdkEventKey* event, gpointer self);

    GtkWidget* box_;
    GtkWidget* fields_[4];
};
