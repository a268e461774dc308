// Top-level windows over GtkWindow: the window's events (close, resize, move, minimise,
// activation, focus changes and file drops) become the layer's messages to the window's
// object, and the layer's requests (place, show, order, title, size limits) reach GTK.
#include <algorithm>
#include <string>

#include "core/private/AppState.h"
#include "core/private/Log.h"
#include "core/private/View.h"
#include "gtk/private/AppLoop.h"
#include "gtk/private/DialogWindow.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/SafeCall.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Utf8.h"
#include "hostshim/Wnd.h"

namespace {

// The drop target type of file names.
GtkTargetEntry g_uriTarget = {const_cast<char*>("text/uri-list"), 0, 0};

GtkWindow* GtkWindowOf(const HsTopWindow* window)
{
    HsNativeWindow* native = HsNativeOf(window);
    return native != nullptr && native->window != nullptr ? GTK_WINDOW(native->window) : nullptr;
}

int ScreenHeight()
{
    RECT screen{};
    HsVirtualScreen(&screen);
    return screen.bottom - screen.top;
}

// The layer asks for the window's frame; the window system's reports catch up with it. The
// record's frame is the content's: the GtkWindow starts the bar's height higher and is that
// much taller, so that the content lies where the program placed it.
void Request(HsNativeWindow* native, const HsTopWindow* window)
{
    const int bar = HsMenuBarHeight(native);
    native->requested = {window->m_x, window->m_y - bar, std::max(window->m_width, 1),
                         std::max(window->m_height, 1) + bar};
    native->requestedUntil = g_get_monotonic_time() + G_USEC_PER_SEC;
}

void ApplySizeLimits(HsNativeWindow* native)
{
    if (!native->hasLimits)
        return;
    GdkGeometry limits = native->limits;
    const int bar = HsMenuBarHeight(native);
    limits.min_height += bar;
    limits.max_height += bar;
    gtk_window_set_geometry_hints(GTK_WINDOW(native->window), nullptr, &limits,
                                  static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

// ---- delete-event -----------------------------------------------------------------------

// The user asks to close: the window object may refuse (32873); otherwise it hears 204 while
// the window closes, and the window goes.
void CloseRequested(HsTopWindow* window)
{
    CWnd* wnd = window->m_delegateWnd;
    // The program's main window is the program: closing it is a quit request, with the same
    // close query and exit steps.
    if (wnd != nullptr && wnd == HsMainWnd() && HsRunningApplication() != nullptr) {
        PostQuitMessage(0);
        return;
    }
    if (wnd != nullptr) {
        if (DispatchToMessageMap(wnd, WM_QUERYCLOSE, 0, 0) != 0)
            return;
        if (!IsValidWindowPtr(window) || window->m_delegateWnd != wnd)
            return;
        wnd->m_bCloseByItself = 1;
        DispatchToMessageMap(wnd, WM_CLOSE, 0, 0);
        HsLayerState& layer = HsLayer();
        if (layer.lastMainWnd == wnd)
            layer.lastMainWnd = nullptr;
        if (CWndListVerify(wnd)) {
            wnd->m_bCloseByItself = 0;
            // A window object that answered 204 itself still names the closing window.
            if (wnd->m_pWindow == window) {
                wnd->DetachMacWnd();
                RemoveControlReference(window);
            }
        }
    }
    if (IsValidWindowPtr(window)) {
        window->m_delegateWnd = nullptr;
        HsCloseTopWindow(window);
    }
}

gboolean OnDelete(GtkWidget* widget, GdkEvent*, gpointer)
{
    HsSafeCall("CWndDelegate::windowWillClose()", [&] {
        auto* window = static_cast<HsTopWindow*>(g_object_get_data(G_OBJECT(widget), "hostshim-window"));
        if (window != nullptr && IsValidWindowPtr(window))
            CloseRequested(window);
    });
    return TRUE;  // the window is gone, or stays
}

// ---- configure-event --------------------------------------------------------------------

gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* event, gpointer data)
{
    HsSafeCall("CWndDelegate::windowDidResize()", [&] {
        auto* window = static_cast<HsTopWindow*>(data);
        HsNativeWindow* native = HsNativeOf(window);
        if (!IsValidWindowPtr(window) || native == nullptr)
            return;
        gint x = 0, y = 0;
        gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
        const gint width = event->width;
        // Reports that predate the layer's last request would undo it: the layer has already
        // told the window object about the frame it asked for.
        if (g_get_monotonic_time() < native->requestedUntil) {
            const GdkRectangle& asked = native->requested;
            if (x == asked.x && y == asked.y && width == asked.width && event->height == asked.height)
                native->requestedUntil = 0;
            return;
        }
        // The window object sees its content's frame, below the bar.
        const int bar = HsMenuBarHeight(native);
        y += bar;
        const gint height = std::max(event->height - bar, 1);
        const bool sized = width != window->m_width || height != window->m_height;
        const bool moved = x != window->m_x || y != window->m_y;
        // The toolkit keeps the size the layer last asked for and goes back to it whenever the
        // content is laid out again: a size the window system gave becomes the one asked for.
        if (sized) {
            gtk_window_resize(GTK_WINDOW(widget), event->width, event->height);
            if (!gtk_window_get_resizable(GTK_WINDOW(widget)))
                gtk_window_set_default_size(GTK_WINDOW(widget), event->width, event->height);
        }
        window->m_x = x;
        window->m_y = y;
        window->m_width = width;
        window->m_height = height;
        // The content takes the new size now, as the layer's own resize does: the window object
        // lays out its children from its client rectangle on hearing of the size.
        if (HWND content = window->m_contentView) {
            content->m_width = width;
            content->m_height = height;
        }
        // A window that cannot be resized keeps its content's size: the toolkit asks the content
        // again before its next layout, or it would put back the size it knew.
        if (sized && native->content != nullptr)
            gtk_widget_queue_resize(native->content);
        CWnd* wnd = window->m_delegateWnd;
        if (sized && wnd != nullptr)
            DispatchToMessageMap(wnd, WM_SIZE, 0, HsMakeLParam(width, height));
        if (moved && IsValidWindowPtr(window) && window->m_delegateWnd != nullptr)
            DispatchToMessageMap(window->m_delegateWnd, WM_MOVE, 0, HsMakeLParam(x, y));
    });
    return FALSE;
}

// ---- window-state-event -----------------------------------------------------------------

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data)
{
    HsSafeCall("CWndDelegate::windowDidMiniaturize()", [&] {
        auto* window = static_cast<HsTopWindow*>(data);
        if (!IsValidWindowPtr(window) || !(event->changed_mask & GDK_WINDOW_STATE_ICONIFIED))
            return;
        const bool iconified = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
        window->m_iconified = iconified;
        // The top edge counted up from the bottom of the screen area, as the program reads it.
        const LPARAM place = HsMakeLParam(window->m_x, ScreenHeight() - window->m_y);
        DispatchToMessageMap(window->m_delegateWnd, WM_MOVE, iconified ? 1 : 0, place);
    });
    return FALSE;
}

// ---- notify::is-active ------------------------------------------------------------------

void OnActiveChanged(GObject* object, GParamSpec*, gpointer data)
{
    HsSafeCall("CWndDelegate::windowDidBecomeMain()", [&] {
        auto* window = static_cast<HsTopWindow*>(data);
        HsNativeWindow* native = HsNativeOf(window);
        if (!IsValidWindowPtr(window) || native == nullptr)
            return;
        const bool active = gtk_window_is_active(GTK_WINDOW(object)) != 0;
        if (active == native->active)
            return;
        native->active = active;
        if (active)
            HsMakeKeyWindow(window);
        else
            HsResignKeyWindow(window);
    });
}

// ---- set-focus --------------------------------------------------------------------------

// The widget with the keyboard changed inside the window: its view becomes first responder.
void OnSetFocus(GtkWindow*, GtkWidget* widget, gpointer data)
{
    HsSafeCall("CWndView::becomeFirstResponder()", [&] {
        auto* window = static_cast<HsTopWindow*>(data);
        if (IsValidWindowPtr(window))
            HsSetFirstResponder(window, widget != nullptr ? HsViewOfWidget(widget) : nullptr);
    });
}

// ---- drag-motion, drag-drop, drag-data-received -----------------------------------------

gboolean OnDragMotion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer)
{
    return HsSafeCall("CWndDelegate::draggingEntered()", [&] {
        const GdkDragAction offered = gdk_drag_context_get_actions(context);
        GdkDragAction action = (offered & GDK_ACTION_LINK) ? GDK_ACTION_LINK
                               : (offered & GDK_ACTION_COPY) ? GDK_ACTION_COPY
                                                             : static_cast<GdkDragAction>(0);
        if (gtk_drag_dest_find_target(widget, context, nullptr) == GDK_NONE)
            action = static_cast<GdkDragAction>(0);
        gdk_drag_status(context, action, time);
        return action != 0 ? TRUE : FALSE;
    }, FALSE);
}

gboolean OnDragDrop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer)
{
    return HsSafeCall("CWndDelegate::performDragOperation()", [&] {
        GdkAtom target = gtk_drag_dest_find_target(widget, context, nullptr);
        if (target == GDK_NONE)
            gtk_drag_finish(context, FALSE, FALSE, time);
        else
            gtk_drag_get_data(widget, context, target, time);
        return TRUE;
    }, FALSE);
}

void OnDragData(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
                guint time, gpointer user)
{
    // A window always reports success.
    gtk_drag_finish(context, TRUE, FALSE, time);
    HsSafeCall("CWndDelegate::performDragOperation()", [&] {
        auto* window = static_cast<HsTopWindow*>(user);
        if (!IsValidWindowPtr(window) || window->m_delegateWnd == nullptr)
            return;
        HsDropList list = HsDropListFromUris(gtk_selection_data_get_uris(data));
        if (!list.paths.empty())
            DispatchToMessageMap(window->m_delegateWnd, WM_DROPFILES,
                                 reinterpret_cast<WPARAM>(&list), 0);
    });
}

// ---- destroy ----------------------------------------------------------------------------

// A resizable window without a maximize box: the window manager offers no maximising. (GTK
// keeps a window of a fixed size from being maximised by itself.)
void OnRealizeWithoutMaximize(GtkWidget* widget, gpointer)
{
    gdk_window_set_functions(gtk_widget_get_window(widget),
                             static_cast<GdkWMFunction>(GDK_FUNC_ALL | GDK_FUNC_MAXIMIZE));
}

// Someone else destroyed the GtkWindow: the layer's record no longer has one.
void OnDestroy(GtkWidget*, gpointer data)
{
    HsSafeCall("CWndDelegate::windowWillClose()", [&] {
        auto* window = static_cast<HsTopWindow*>(data);
        HsNativeWindow* native = HsNativeOf(window);
        if (!IsValidWindowPtr(window) || native == nullptr)
            return;
        if (native->backing != nullptr)
            cairo_surface_destroy(native->backing);
        delete native;
        window->m_native = nullptr;
        // The content's widget may outlive the window (a reference held elsewhere): it must no
        // longer name the view, which is freed with the window's record.
        if (window->m_contentView != nullptr)
            HsNativeViewDetach(window->m_contentView);
    });
}

}  // namespace

// ---- the layer's calls ------------------------------------------------------------------

bool HsNativeMakeWindow(HsTopWindow* window)
{
    if (!HsNativeActive())
        return false;
    auto* native = new HsNativeWindow;
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    native->window = widget;
    window->m_native = native;
    GtkWindow* gtkWindow = GTK_WINDOW(widget);
    g_object_set_data(G_OBJECT(widget), "hostshim-window", window);
    gtk_window_set_resizable(gtkWindow, window->m_resizable);
    if (window->m_resizable && !window->m_maximizable)
        g_signal_connect_after(widget, "realize", G_CALLBACK(OnRealizeWithoutMaximize), nullptr);
    gtk_window_set_deletable(gtkWindow, window->m_closable);
    if (window->m_floating)
        gtk_window_set_keep_above(gtkWindow, TRUE);
    gtk_window_set_decorated(gtkWindow, window->m_framed);
    gtk_window_set_title(gtkWindow, HsShownUtf8(HsShownTitle(window)).c_str());
    if (window->m_dialog)
        HsMakeDialogWindow(window, gtkWindow);
    else if (CWnd* owner = window->m_delegateWnd != nullptr ? window->m_delegateWnd->m_pParentWnd : nullptr)
        gtk_window_set_transient_for(gtkWindow, HsOwnerGtkWindow(owner, window));
    gtk_window_set_default_size(gtkWindow, std::max(window->m_width, 1), std::max(window->m_height, 1));
    // Positions are the window's own, a window manager's frame around it: as the layer's
    // frames are, and so where its views really lie on the screen.
    gtk_window_set_gravity(gtkWindow, GDK_GRAVITY_STATIC);
    gtk_window_move(gtkWindow, window->m_x, window->m_y);
    Request(native, window);

    HWND content = window->m_contentView;
    native->content = HsMakeViewWidget(content);
    content->m_native = native->content;
    gtk_container_add(GTK_CONTAINER(widget), native->content);
    gtk_widget_show(native->content);

    g_signal_connect(widget, "delete-event", G_CALLBACK(OnDelete), window);
    g_signal_connect(widget, "configure-event", G_CALLBACK(OnConfigure), window);
    g_signal_connect(widget, "window-state-event", G_CALLBACK(OnWindowState), window);
    g_signal_connect(widget, "notify::is-active", G_CALLBACK(OnActiveChanged), window);
    g_signal_connect_after(widget, "set-focus", G_CALLBACK(OnSetFocus), window);
    g_signal_connect(widget, "drag-motion", G_CALLBACK(OnDragMotion), window);
    g_signal_connect(widget, "drag-drop", G_CALLBACK(OnDragDrop), window);
    g_signal_connect(widget, "drag-data-received", G_CALLBACK(OnDragData), window);
    g_signal_connect(widget, "destroy", G_CALLBACK(OnDestroy), window);
    if (window->m_embedIn != 0) {
        if (HsNativeEmbedWindow(window))
            return true;
        HsNativeDestroyWindow(window);
        return false;
    }
    gtk_window_present(gtkWindow);
    return true;
}

void HsNativeDestroyWindow(HsTopWindow* window)
{
    HsNativeWindow* native = HsNativeOf(window);
    if (native == nullptr)
        return;
    GtkWidget* widget = native->window;
    g_signal_handlers_disconnect_by_data(widget, window);
    // The content's widget may outlive the window (a reference held elsewhere): it must no
    // longer name the view, which is freed after the window.
    if (window->m_contentView != nullptr)
        HsNativeViewDetach(window->m_contentView);
    window->m_native = nullptr;
    if (native->backing != nullptr)
        cairo_surface_destroy(native->backing);
    delete native;
    gtk_widget_destroy(widget);
    // The other program's window is left at once, whether or not the loop runs again.
    if (window->m_embedIn != 0)
        gdk_display_flush(gdk_display_get_default());
}

void HsNativeWindowMenuBar(HsTopWindow* window, void* bar)
{
    HsNativeWindow* native = HsNativeOf(window);
    if (native == nullptr || bar == nullptr || native->menuBar != nullptr) {
        if (bar != nullptr)
            gtk_widget_destroy(static_cast<GtkWidget*>(bar));
        return;
    }
    // There is no screen-wide menu bar here: the bar goes above the content, inside the frame.
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    g_object_ref(native->content);
    gtk_container_remove(GTK_CONTAINER(native->window), native->content);
    native->menuBar = static_cast<GtkWidget*>(bar);
    gtk_box_pack_start(GTK_BOX(box), native->menuBar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), native->content, TRUE, TRUE, 0);
    g_object_unref(native->content);
    gtk_container_add(GTK_CONTAINER(native->window), box);
    gtk_widget_show(native->menuBar);
    gtk_widget_show(box);
    // The content keeps its frame; the window grows upwards around the bar.
    ApplySizeLimits(native);
    HsNativeWindowFrame(window);
}

void HsNativeWindowReplaceMenuBar(HsTopWindow* window, void* bar)
{
    HsNativeWindow* native = HsNativeOf(window);
    if (native == nullptr || bar == nullptr || native->menuBar == nullptr) {
        if (bar != nullptr)
            gtk_widget_destroy(static_cast<GtkWidget*>(bar));
        return;
    }
    GtkWidget* box = gtk_widget_get_parent(native->menuBar);
    const int before = HsMenuBarHeight(native);
    gtk_widget_destroy(native->menuBar);
    native->menuBar = static_cast<GtkWidget*>(bar);
    gtk_box_pack_start(GTK_BOX(box), native->menuBar, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(box), native->menuBar, 0);
    gtk_widget_show(native->menuBar);
    // A bar of another height moves the content: the window grows or shrinks around it.
    if (HsMenuBarHeight(native) != before) {
        ApplySizeLimits(native);
        HsNativeWindowFrame(window);
    }
}

int HsMenuBarHeight(const HsNativeWindow* native)
{
    if (native == nullptr || native->menuBar == nullptr || !gtk_widget_get_visible(native->menuBar))
        return 0;
    gint natural = 0;
    gtk_widget_get_preferred_height(native->menuBar, nullptr, &natural);
    return natural;
}

int HsProgramMenuBarHeight()
{
    CWnd* main = HsMainWnd();
    if (main != nullptr && IsValidWindowPtr(main->m_pWindow))
        if (const HsNativeWindow* native = HsNativeOf(main->m_pWindow); native != nullptr && native->menuBar)
            return HsMenuBarHeight(native);
    // Measured once on a bar of one title, in the theme's font.
    static int measured = -1;
    if (measured < 0) {
        GtkWidget* bar = gtk_menu_bar_new();
        g_object_ref_sink(bar);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), gtk_menu_item_new_with_label("File"));
        gtk_widget_show_all(bar);
        gtk_widget_get_preferred_height(bar, nullptr, &measured);
        gtk_widget_destroy(bar);
        g_object_unref(bar);
        measured = std::max(measured, 0);
    }
    return measured;
}

void HsNativeWindowFrame(HsTopWindow* window)
{
    GtkWindow* gtkWindow = GtkWindowOf(window);
    if (gtkWindow == nullptr)
        return;
    HsNativeWindow* native = HsNativeOf(window);
    Request(native, window);
    const GdkRectangle& asked = native->requested;
    gtk_window_move(gtkWindow, asked.x, asked.y);
    gtk_window_resize(gtkWindow, asked.width, asked.height);
    // GTK ignores a resize of a window the user cannot resize: its default size is what it
    // keeps to, so that follows the layer's frame too.
    if (!gtk_window_get_resizable(gtkWindow))
        gtk_window_set_default_size(gtkWindow, asked.width, asked.height);
    // A window that cannot be resized takes its content's size.
    if (HsNativeWindow* native = HsNativeOf(window))
        gtk_widget_queue_resize(native->content);
}

void HsNativeShowWindow(HsTopWindow* window, int code)
{
    GtkWindow* gtkWindow = GtkWindowOf(window);
    if (gtkWindow == nullptr)
        return;
    switch (code) {
    case SW_HIDE:
        gtk_widget_hide(GTK_WIDGET(gtkWindow));
        break;
    case SW_SHOW:
        gtk_widget_show(GTK_WIDGET(gtkWindow));
        gtk_window_move(gtkWindow, window->m_x, window->m_y - HsMenuBarHeight(HsNativeOf(window)));
        if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gtkWindow)))
            gdk_window_raise(gdk);
        break;
    case SW_MINIMIZE:
        gtk_window_iconify(gtkWindow);
        break;
    case SW_SHOWNORMAL:
    case SW_SHOWNOACTIVATE:
        gtk_window_deiconify(gtkWindow);
        break;
    default:
        break;
    }
}

void HsNativeWindowToFront(HsTopWindow* window, bool makeKey)
{
    GtkWindow* gtkWindow = GtkWindowOf(window);
    if (gtkWindow == nullptr)
        return;
    if (makeKey)
        gtk_window_present(gtkWindow);
    else if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gtkWindow)))
        gdk_window_raise(gdk);
}

void HsNativeWindowToBack(HsTopWindow* window)
{
    GtkWindow* gtkWindow = GtkWindowOf(window);
    if (gtkWindow == nullptr)
        return;
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gtkWindow)))
        gdk_window_lower(gdk);
}

void HsNativeWindowBelow(HsTopWindow* window, HsTopWindow* above)
{
    GtkWindow* gtkWindow = GtkWindowOf(window);
    GtkWindow* gtkAbove = GtkWindowOf(above);
    if (gtkWindow == nullptr || gtkAbove == nullptr)
        return;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gtkWindow));
    GdkWindow* gdkAbove = gtk_widget_get_window(GTK_WIDGET(gtkAbove));
    if (gdk != nullptr && gdkAbove != nullptr)
        gdk_window_restack(gdk, gdkAbove, FALSE);
}

void HsNativeWindowTitle(HsTopWindow* window)
{
    if (GtkWindow* gtkWindow = GtkWindowOf(window))
        gtk_window_set_title(gtkWindow, HsShownUtf8(HsShownTitle(window)).c_str());
}

void HsNativeWindowSizeLimits(HsTopWindow* window, int minWidth, int minHeight, int maxWidth,
                              int maxHeight)
{
    HsNativeWindow* native = HsNativeOf(window);
    if (native == nullptr || native->window == nullptr)
        return;
    GdkGeometry& limits = native->limits;
    limits = {};
    limits.min_width = std::max(minWidth, 1);
    limits.min_height = std::max(minHeight, 1);
    limits.max_width = std::max(maxWidth, limits.min_width);
    limits.max_height = std::max(maxHeight, limits.min_height);
    native->hasLimits = true;
    ApplySizeLimits(native);
}

void HsNativeWindowAcceptFiles(HsTopWindow* window)
{
    GtkWindow* gtkWindow = GtkWindowOf(window);
    if (gtkWindow == nullptr)
        return;
    if (window->m_acceptsFiles)
        gtk_drag_dest_set(GTK_WIDGET(gtkWindow), static_cast<GtkDestDefaults>(0), &g_uriTarget, 1,
                          static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_LINK));
    else
        gtk_drag_dest_unset(GTK_WIDGET(gtkWindow));
}

void HsVirtualScreen(RECT* rect)
{
    *rect = {};
    if (!HsNativeActive())
        return;
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr)
        return;
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        GdkRectangle area;
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
        if (i == 0) {
            *rect = {area.x, area.y, area.x + area.width, area.y + area.height};
            continue;
        }
        rect->left = std::min<LONG>(rect->left, area.x);
        rect->top = std::min<LONG>(rect->top, area.y);
        rect->right = std::max<LONG>(rect->right, area.x + area.width);
        rect->bottom = std::max<LONG>(rect->bottom, area.y + area.height);
    }
}

HsDropList HsDropListFromUris(gchar** uris)
{
    HsDropList list;
    if (uris == nullptr)
        return list;
    for (gchar** uri = uris; *uri != nullptr; ++uri) {
        if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
            list.paths.emplace_back(path);
            g_free(path);
        }
    }
    g_strfreev(uris);
    return list;
}
