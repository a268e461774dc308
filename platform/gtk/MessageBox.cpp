// Message boxes: the layer's type codes become a modal GTK alert (or a test's hook), and the
// pressed button becomes the layer's result code.
#include <cstdio>
#include <exception>
#include <string>

#include "core/private/AppState.h"
#include "core/private/Log.h"
#include "core/private/View.h"
#include "gtk/private/AppLoop.h"
#include "gtk/private/DialogWindow.h"
#include "gtk/private/MainQueue.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"
#include "hostshim/Utf8.h"

namespace {

// Answers alerts in place of a person while set (tests); main thread only.
HsAlertHook g_alertHook = nullptr;
void* g_alertContext = nullptr;

// Results of the first, second and third button, by the low four bits of the type.
constexpr int kYesNoResults[3] = {IDYES, IDNO, IDOK};
constexpr int kOkCancelResults[3] = {IDOK, IDCANCEL, IDOK};
constexpr int kYesCancelNoResults[3] = {IDYES, IDCANCEL, IDNO};
constexpr int kOkResults[3] = {IDOK, IDOK, IDOK};

struct Buttons {
    const char* titles[3];
    int count;
    const int* results;
    int cancelled;  // the answer when the program ends on a signal with the box open
};

Buttons ButtonsFor(UINT type)
{
    switch (type & 0xF) {
    case MB_YESNO:
        return {{"Yes", "No", nullptr}, 2, kYesNoResults, IDNO};
    case MB_OKCANCEL:
        return {{"OK", "Cancel", nullptr}, 2, kOkCancelResults, IDCANCEL};
    case MB_YESCANCELNO:
        return {{"Yes", "Cancel", "No"}, 3, kYesCancelNoResults, IDCANCEL};
    default:
        return {{"OK", nullptr, nullptr}, 1, kOkResults, IDOK};
    }
}

int StyleFor(UINT type)
{
    if (type & MB_ICONWARNING)
        return MB_ICONWARNING;
    if (type & MB_ICONINFORMATION)
        return MB_ICONINFORMATION;
    if (type & MB_ICONCRITICAL)
        return MB_ICONCRITICAL;
    return MB_ICONWARNING;
}

// The index of the pressed button (0 to 2), or -1 for any other answer. The box stands over
// the owner's window, else the program's active one.
int RunGtkAlert(const HsAlert& alert, CWnd* owner)
{
    GtkMessageType kind = alert.style == MB_ICONINFORMATION ? GTK_MESSAGE_INFO
                          : alert.style == MB_ICONCRITICAL  ? GTK_MESSAGE_ERROR
                                                            : GTK_MESSAGE_WARNING;
    GtkWidget* dialog = gtk_message_dialog_new(HsOwnerGtkWindow(owner), GTK_DIALOG_MODAL, kind,
                                               GTK_BUTTONS_NONE, nullptr);
    if (dialog == nullptr)
        return -1;
    // The caption is the box's message: the title bar carries the program's name.
    gtk_window_set_title(GTK_WINDOW(dialog), kHsProgramName);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    HsWithoutMinimizeOrMaximize(GTK_WINDOW(dialog));
    if (alert.caption[0] != '\0')
        g_object_set(dialog, "text", alert.caption, nullptr);
    if (alert.text[0] != '\0')
        g_object_set(dialog, "secondary-text", alert.text, nullptr);
    for (int i = 0; i < alert.buttonCount; ++i)
        gtk_dialog_add_button(GTK_DIALOG(dialog), alert.buttons[i], i);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
    // Shown with the keyboard, as the program's own dialogs are; gtk_dialog_run runs a nested
    // main loop, so posted messages keep running meanwhile.
    gtk_widget_show(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
    const gint response = HsRunGtkDialog(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Escape and the window's close button answer as the second button (Cancel or No), the
    // answer that changes nothing, or as OK when that is the only one.
    if (response == GTK_RESPONSE_DELETE_EVENT)
        return alert.buttonCount > 1 ? 1 : 0;
    return response >= 0 && response < alert.buttonCount ? response : -1;
}

int ShowAlert(const HsAlert& alert, CWnd* owner)
{
    if (g_alertHook != nullptr)
        return g_alertHook(alert, g_alertContext);
    if (!HsInitGtk()) {
        // No display: the alert cannot be made, so the text goes to the log stream instead.
        std::fprintf(stderr, "%s\n%s\n", alert.caption, alert.text);
        return -2;
    }
    return RunGtkAlert(alert, owner);
}

}  // namespace

int MessageBox(CWnd* window, const char* text, const char* caption, UINT type)
{
    if (!IsMainThread())
        return IDCANCEL;
    try {
        const Buttons buttons = ButtonsFor(type);
        HsAlert alert{};
        // Paths in the texts are UTF-8; the program's other texts may be single-byte.
        const std::string shownCaption = HsShownUtf8(caption != nullptr ? caption : "Message");
        const std::string shownText = HsShownUtf8(text != nullptr ? text : "");
        alert.caption = shownCaption.c_str();
        alert.text = shownText.c_str();
        for (int i = 0; i < buttons.count; ++i)
            alert.buttons[i] = buttons.titles[i];
        alert.buttonCount = buttons.count;
        alert.style = StyleFor(type);

        const int pressed = ShowAlert(alert, window);
        if (HsLayer().endingBySignal)
            return buttons.cancelled;
        return pressed >= 0 && pressed < 3 ? buttons.results[pressed] : IDOK;
    } catch (const std::exception& e) {
        HsLog("exception at CWnd::MessageBox() - %s", e.what());
    } catch (...) {
        HsLog("exception at CWnd::MessageBox() - unknown exception");
    }
    return IDOK;
}

namespace {

struct PostedBox {
    std::string text, caption;
    UINT type;
};

gboolean ShowPostedBox(gpointer data)
{
    auto* box = static_cast<PostedBox*>(data);
    MessageBox(nullptr, box->text.c_str(), box->caption.c_str(), box->type);
    delete box;
    return G_SOURCE_REMOVE;
}

}  // namespace

void HsPostMessageBox(const char* text, const char* caption, UINT type)
{
    auto* box = new PostedBox{text != nullptr ? text : "", caption != nullptr ? caption : "", type};
    g_idle_add(ShowPostedBox, box);
}

int DisplayError(const char* text) { return MessageBox(nullptr, text, "KL Error", 1); }

int AfxMessageBox(const char* text, UINT type, UINT) { return MessageBox(nullptr, text, "", type); }

void HsSetAlertHook(HsAlertHook hook, void* context)
{
    g_alertHook = hook;
    g_alertContext = context;
}
