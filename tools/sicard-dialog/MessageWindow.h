#pragma once

#include <gtk/gtk.h>

#include <string>

// A message box: the caption as title, the kind's icon (error: the stop
// icon; question: the information icon; notice: the warning icon; plain:
// none), the text exactly as given, and OK or OK and Cancel. Enter presses
// OK and Escape Cancel (an OK-only box is simply closed).
class MessageWindow {
public:
    MessageWindow(std::string caption, std::string kind, std::string text);
    void SetButtons(std::string ok, std::string cancel);

    // Shows the box, modal over `parent` when there is one, and returns true
    // when OK was pressed.
    bool Run(GtkWindow* parent = nullptr) const;

private:
    const char* IconName() const;

    std::string caption_;
    std::string kind_;
    std::string text_;
    std::string ok_ = "确定";
    std::string cancel_;
};
