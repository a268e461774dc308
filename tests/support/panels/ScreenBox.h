// A message box shown on the screen as a user sees it, instead of being answered by the run's
// alert hook: its picture is left for people, its texts are taken and it is answered OK.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "hostshim/MsgBox.h"
#include "tests/shell/helpers/ShellTestSupport.h"

namespace tvtest {

void SavePicture(GtkWidget* window, const std::string& name);

struct ScreenBox {
    explicit ScreenBox(const char* name) : picture(name) {}
    const char* picture;  // its name in the test output
    std::string text;     // "caption / text"
    bool pictured = false;
};

inline gboolean AnswerScreenBox(gpointer data)
{
    auto* box = static_cast<ScreenBox*>(data);
    GList* windows = gtk_window_list_toplevels();
    bool answered = false;
    for (GList* node = windows; node != nullptr && !answered; node = node->next) {
        if (!GTK_IS_MESSAGE_DIALOG(node->data) || !gtk_widget_get_mapped(GTK_WIDGET(node->data)))
            continue;
        gchar* text = nullptr;
        gchar* secondary = nullptr;
        g_object_get(node->data, "text", &text, "secondary-text", &secondary, nullptr);
        box->text = std::string(text != nullptr ? text : "") + " / " + (secondary != nullptr ? secondary : "");
        g_free(text);
        g_free(secondary);
        SavePicture(GTK_WIDGET(node->data), box->picture);
        box->pictured = true;
        gtk_dialog_response(GTK_DIALOG(node->data), 0);
        answered = true;
    }
    g_list_free(windows);
    return answered ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

// The run's own answers: a question No, anything else OK.
inline int AnswerLikeTheRun(const HsAlert& alert, void*) { return alert.buttonCount == 2 ? 1 : 0; }

// Runs `show`, after which the box appears, with boxes shown on the screen; waits up to `ms` for
// it. The run's own answers hold again afterwards.
inline void ShowOnScreen(ScreenBox& box, const std::function<void()>& show, int ms)
{
    HsSetAlertHook(nullptr, nullptr);
    const guint source = g_timeout_add(50, &AnswerScreenBox, &box);
    show();
    Pump([&] { return box.pictured; }, ms);
    if (!box.pictured)
        g_source_remove(source);
    HsSetAlertHook(&AnswerLikeTheRun, nullptr);
}

}  // namespace tvtest
