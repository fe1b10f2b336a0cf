/*
 * Builds a radio group around a hidden anchor button that is never placed. Each added button joins
 * the anchor's group, and checking the anchor clears every visible button.
 */
#include "RadioGroup.h"

RadioGroup::RadioGroup() : none_(gtk_radio_button_new(nullptr))
{
    // Because the anchor is never put in a container, the group holds its own reference to it,
    // which the destructor drops.
    g_object_ref_sink(none_);
}

RadioGroup::~RadioGroup() { g_object_unref(none_); }

GtkWidget* RadioGroup::Add(const std::string& text)
{
    GtkWidget* button =
        gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(none_), text.c_str());
    buttons_.push_back(button);
    return button;
}

void RadioGroup::Select(int index)
{
    GtkWidget* chosen =
        index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[index] : none_;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chosen), TRUE);
}

int RadioGroup::Selected() const
{
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(buttons_[i])))
            return static_cast<int>(i);
    return -1;
}
