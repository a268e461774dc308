// The window-system side of every dialog: the owner it stands over, its kind and title, and
// the two keys every dialog answers (Escape cancels, Enter presses the default button).
#include "gtk/private/DialogWindow.h"

#include "core/private/AppState.h"
#include "core/private/View.h"
#include "gtk/private/ControlBinding.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/SafeCall.h"
#include "hostshim/Wnd.h"

namespace {

// The button numbered 2: Escape does nothing while the dialog keeps it disabled.
constexpr const char* kCancelButton = "2";
// The button numbered 1, the default button of a layout that marks none.
constexpr const char* kOkButton = "1";

bool IsEnter(guint keyval)
{
    return keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter;
}

// ---- key-press-event --------------------------------------------------------------------

// Runs before the focused widget sees the key, so a list or a field never keeps it.
gboolean OnDialogKey(GtkWidget* widget, GdkEventKey* event, gpointer data)
{
    return HsSafeCall("CWndDelegate::cancelOperation()", [&]() -> gboolean {
        auto* window = static_cast<HsTopWindow*>(data);
        if (!IsValidWindowPtr(window) || window->m_delegateWnd == nullptr)
            return FALSE;
        const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
        if (modifiers & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK))
            return FALSE;
        if (event->keyval == GDK_KEY_Escape) {
            GtkWidget* cancel = HsFindNamedWidget(widget, kCancelButton);
            if (cancel == nullptr || gtk_widget_is_sensitive(cancel))
                DispatchToMessageMap(window->m_delegateWnd, WM_COMMAND, IDCANCEL, 0);
            return TRUE;
        }
        if (!IsEnter(event->keyval))
            return FALSE;
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
        if (focus != nullptr && GTK_IS_TEXT_VIEW(focus))
            return FALSE;
        GtkWidget* button = gtk_window_get_default_widget(GTK_WINDOW(widget));
        if (button == nullptr || !gtk_widget_is_sensitive(button) || !gtk_widget_get_visible(button))
            return FALSE;
        if (GTK_IS_BUTTON(button))
            gtk_button_clicked(GTK_BUTTON(button));
        else
            gtk_widget_activate(button);
        return TRUE;
    }, FALSE);
}

// ---- realize ----------------------------------------------------------------------------

// Runs after GTK's own realize, which sets the hints of an undecorated or undeletable window.
void OnRealizeDialog(GtkWidget* widget, gpointer)
{
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window == nullptr)
        return;
    GtkWindow* gtkWindow = GTK_WINDOW(widget);
    const bool resizable = gtk_window_get_resizable(gtkWindow) != FALSE;
    unsigned functions = GDK_FUNC_MOVE;
    if (resizable)
        functions |= GDK_FUNC_RESIZE;
    if (gtk_window_get_deletable(gtkWindow))
        functions |= GDK_FUNC_CLOSE;
    gdk_window_set_functions(window, static_cast<GdkWMFunction>(functions));
    if (!gtk_window_get_decorated(gtkWindow))
        return;
    unsigned decorations = GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU;
    if (resizable)
        decorations |= GDK_DECOR_RESIZEH;
    gdk_window_set_decorations(window, static_cast<GdkWMDecoration>(decorations));
}

}  // namespace

void HsWithoutMinimizeOrMaximize(GtkWindow* gtkWindow)
{
    g_signal_connect_after(gtkWindow, "realize", G_CALLBACK(OnRealizeDialog), nullptr);
}

GtkWindow* HsOwnerGtkWindow(CWnd* owner, const HsTopWindow* except)
{
    HsNativeWindow* native = HsNativeOf(HsOwnerWindow(owner, except));
    return native != nullptr && native->window != nullptr ? GTK_WINDOW(native->window) : nullptr;
}

void HsMakeDialogWindow(HsTopWindow* window, GtkWindow* gtkWindow)
{
    gtk_window_set_type_hint(gtkWindow, GDK_WINDOW_TYPE_HINT_DIALOG);
    CWnd* wnd = window->m_delegateWnd;
    CWnd* owner = wnd != nullptr ? wnd->m_pParentWnd : nullptr;
    gtk_window_set_transient_for(gtkWindow, HsOwnerGtkWindow(owner, window));
    HsWithoutMinimizeOrMaximize(gtkWindow);
    g_signal_connect(gtkWindow, "key-press-event", G_CALLBACK(OnDialogKey), window);
}

void HsChooseDefaultButton(GtkWindow* window)
{
    GtkWidget* button = HsFindWidget(GTK_WIDGET(window), [](GtkWidget* widget) {
        return GTK_IS_BUTTON(widget) && gtk_widget_get_can_default(widget);
    });
    if (button == nullptr)
        button = HsFindNamedWidget(GTK_WIDGET(window), kOkButton);
    if (button == nullptr || !GTK_IS_BUTTON(button))
        return;
    gtk_widget_set_can_default(button, TRUE);
    gtk_window_set_default(window, button);
}

const char* HsShownTitle(const HsTopWindow* window)
{
    // A window manager names an untitled window "Unnamed Window"; the program's own name says more.
    if (window->m_title.empty())
        return kHsProgramName;
    return window->m_title.c_str();
}
