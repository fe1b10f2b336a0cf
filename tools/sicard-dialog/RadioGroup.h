#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

// Radio buttons of one group, of which none need be checked: a GTK group
// always has one active button, so the group holds a hidden one that is
// active while the operator has chosen nothing.
class RadioGroup {
public:
    RadioGroup();
    ~RadioGroup();
    RadioGroup(const RadioGroup&) = delete;
    RadioGroup& operator=(const RadioGroup&) = delete;

    // A new button of the group, to be placed by the caller.
    GtkWidget* Add(const std::string& text);
    // Checks the button at `index`; any other index checks none.
    void Select(int index);
    // The index of the checked button, -1 when none is.
    int Selected() const;

private:
    GtkWidget* none_;
    std::vector<GtkWidget*> buttons_;
};
