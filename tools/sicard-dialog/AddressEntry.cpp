/*
 * Builds the address control from four GTK entries packed in one horizontal box with point labels
 * between them. Each entry gets three handlers that receive the AddressEntry as user data:
 * insert-text filters digits, changed clamps the value and advances, and key presses handle the
 * point. Focus only moves forward, through MoveOn, which finds a field's index in fields_. The
 * handlers hold a raw pointer, so the AddressEntry must outlive its widgets.
 */
#include "AddressEntry.h"

#include <cstdlib>
#include <cstring>
#include <string>

AddressEntry::AddressEntry() : box_(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0))
{
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            gtk_box_pack_start(GTK_BOX(box_), gtk_label_new("."), FALSE, FALSE, 2);
        GtkWidget* field = gtk_entry_new();
        // Three characters at most, so a field never holds more than three digits.
        gtk_entry_set_max_length(GTK_ENTRY(field), 3);
        gtk_entry_set_width_chars(GTK_ENTRY(field), 3);
        gtk_entry_set_max_width_chars(GTK_ENTRY(field), 3);
        gtk_entry_set_alignment(GTK_ENTRY(field), 0.5f);
        // Enter in any field activates the window's default button.
        gtk_entry_set_activates_default(GTK_ENTRY(field), TRUE);
        g_signal_connect(field, "insert-text", G_CALLBACK(OnInsert), this);
        // Connected after, so the handler reads the text with the insertion already applied.
        g_signal_connect_after(field, "changed", G_CALLBACK(OnChanged), this);
        g_signal_connect(field, "key-press-event", G_CALLBACK(OnKey), this);
        gtk_box_pack_start(GTK_BOX(box_), field, TRUE, TRUE, 0);
        fields_[i] = field;
    }
}

void AddressEntry::Set(const int values[4])
{
    for (int i = 0; i < 4; ++i) {
        // Any negative value leaves the field empty.
        const std::string text = values[i] >= 0 ? std::to_string(values[i]) : std::string();
        gtk_entry_set_text(GTK_ENTRY(fields_[i]), text.c_str());
    }
}

int AddressEntry::Get(int index) const
{
    const char* text = gtk_entry_get_text(GTK_ENTRY(fields_[index]));
    // The text is digits only and at most three long, so atoi cannot overflow.
    return *text == '\0' ? -1 : std::atoi(text);
}

int AddressEntry::IndexOf(GtkWidget* field) const
{
    for (int i = 0; i < 4; ++i)
        if (fields_[i] == field)
            return i;
    return -1;
}

void AddressEntry::MoveOn(GtkWidget* field)
{
    const int index = IndexOf(field);
    // The last field has nowhere to go, and a widget not found gives -1, which is ignored.
    if (index >= 0 && index < 3)
        gtk_widget_grab_focus(fields_[index + 1]);
}

// Anything but digits is refused.
void AddressEntry::OnInsert(GtkEditable* editable, gchar* text, gint length, gint*, gpointer)
{
    // GTK passes a negative length for NUL-terminated text.
    const std::size_t size = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            // Stopping the emission drops the whole insertion, so a paste with one non-digit
            // inserts nothing.
            g_signal_stop_emission_by_name(editable, "insert-text");
            return;
        }
    }
}

void AddressEntry::OnChanged(GtkEditable* editable, gpointer self)
{
    GtkEntry* entry = GTK_ENTRY(editable);
    const std::string text = gtk_entry_get_text(entry);
    if (text.empty())
        return;
    // "300" becomes "255"; setting the text emits changed again, which sees "255", three digits,
    // and moves on if the field has focus.
    if (std::atoi(text.c_str()) > 255) {
        gtk_entry_set_text(entry, "255");
        return;
    }
    // The focus check keeps Set's fill of the fields from moving focus around.
    if (text.size() == 3 && gtk_widget_has_focus(GTK_WIDGET(editable)))
        static_cast<AddressEntry*>(self)->MoveOn(GTK_WIDGET(editable));
}

// A point ends a field that holds digits; in an empty field it is ignored,
// so that "192.168.0.1" typed in one go fills the four fields.
gboolean AddressEntry::OnKey(GtkWidget* widget, GdkEventKey* event, gpointer self)
{
    if (event->keyval != GDK_KEY_period && event->keyval != GDK_KEY_KP_Decimal)
        return FALSE;
    if (*gtk_entry_get_text(GTK_ENTRY(widget)) != '\0')
        static_cast<AddressEntry*>(self)->MoveOn(widget);
    // Returning TRUE swallows the point, so it never reaches the entry.
    return TRUE;
}
