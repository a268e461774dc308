// A window inside a window of another program: the GtkWindow of a borderless top-level window
// is put into the other program's X11 window before it is shown, so the window manager never
// sees it. GDK keeps treating it as a top-level window (a foreign parent counts as the root),
// which is what the layer's top-level windows expect.
#include "gtk/private/NativeView.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/WrapGtk.h"

#include "core/private/Log.h"
#include "core/private/View.h"

// After GTK's headers: X11's own names are macros.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace {

// The window inside takes the keyboard when clicked: no window manager hands it the focus.
GdkFilterReturn TakeFocusOnClick(GdkXEvent* native, GdkEvent*, gpointer data)
{
    auto* event = static_cast<XEvent*>(native);
    if (event->type == ButtonPress)
        XSetInputFocus(event->xbutton.display, static_cast<Window>(reinterpret_cast<uintptr_t>(data)),
                       RevertToParent, event->xbutton.time);
    return GDK_FILTER_CONTINUE;
}

}  // namespace

bool HsNativeEmbedWindow(HsTopWindow* window)
{
    HsNativeWindow* native = HsNativeOf(window);
    GdkDisplay* display = gdk_display_get_default();
    if (native == nullptr || display == nullptr || !GDK_IS_X11_DISPLAY(display))
        return false;
    // Null when no such window exists.
    GdkWindow* parent = gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(window->m_embedIn));
    if (parent == nullptr) {
        HsLog("no window 0x%lx to put the editor in", static_cast<unsigned long>(window->m_embedIn));
        return false;
    }
    GtkWidget* widget = native->window;
    gtk_widget_realize(widget);
    GdkWindow* own = gtk_widget_get_window(widget);
    gdk_x11_display_error_trap_push(display);
    gdk_window_reparent(own, parent, 0, 0);
    gdk_display_sync(display);
    const bool placed = gdk_x11_display_error_trap_pop(display) == 0;
    g_object_unref(parent);
    if (!placed) {
        HsLog("the editor could not be put in window 0x%lx", static_cast<unsigned long>(window->m_embedIn));
        return false;
    }
    gdk_window_add_filter(own, TakeFocusOnClick, reinterpret_cast<gpointer>(static_cast<uintptr_t>(GDK_WINDOW_XID(own))));
    gtk_widget_show(widget);
    return true;
}
