/*
 * Shows one modal message dialog built from a caption, a kind and a text, with an OK button and an
 * optional Cancel, and reports whether OK was chosen. SetButtons must run before Run, which reads
 * the labels; an empty cancel label leaves a single button. Run tells the library through
 * Channel::Shown that the window is up, then runs the dialog's loop.
 */
#include "MessageWindow.h"

#include <utility>

#include "Channel.h"
#include "TemplateWindow.h"

MessageWindow::MessageWindow(std::string caption, std::string kind, std::string text)
    : caption_(std::move(caption)), kind_(std::move(kind)), text_(std::move(text))
{
}

void MessageWindow::SetButtons(std::string ok, std::string cancel)
{
    ok_ = std::move(ok);
    cancel_ = std::move(cancel);
}

const char* MessageWindow::IconName() const
{
    // A kind other than these three gets no icon; "question" shows the information icon and
    // "notice" the warning icon.
    if (kind_ == "error")
        return "dialog-error";
    if (kind_ == "question")
        return "dialog-information";
    if (kind_ == "notice")
        return "dialog-warning";
    return nullptr;
}

bool MessageWindow::Run(GtkWindow* parent) const
{
    GtkWidget* dialog = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dialog), caption_.c_str());
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // With a parent the dialog is centred on it, otherwise on the screen.
    if (parent != nullptr) {
        gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
        gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
    } else {
        gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    }
    // A notice of the system stays above every other window.
    if (kind_ == "notice")
        gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
    gtk_container_set_border_width(GTK_CONTAINER(row), 16);
    if (const char* icon = IconName())
        gtk_box_pack_start(GTK_BOX(row), gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG),
                           FALSE, FALSE, 0);
    GtkWidget* label = gtk_label_new(text_.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    // Long texts wrap at about 48 characters instead of widening the dialog.
    gtk_label_set_max_width_chars(GTK_LABEL(label), 48);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE,
                       0);

    // TemplateWindow::Mnemonic converts the label text before it goes on the button.
    gtk_dialog_add_button(GTK_DIALOG(dialog), TemplateWindow::Mnemonic(ok_).c_str(),
                          GTK_RESPONSE_OK);
    if (!cancel_.empty())
        gtk_dialog_add_button(GTK_DIALOG(dialog), TemplateWindow::Mnemonic(cancel_).c_str(),
                              GTK_RESPONSE_CANCEL);
    // Enter answers OK, and OK also starts with the focus.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK));

    gtk_widget_show_all(dialog);
    // Called after show_all, so "shown=1" goes out only once the dialog has been shown.
    Channel::Shown();
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Closing the window gives GTK_RESPONSE_DELETE_EVENT, which counts as false, the same as
    // Cancel.
    return response == GTK_RESPONSE_OK;
}
