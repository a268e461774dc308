// What the GTK files of the window code share: the record behind a top-level window's
// native slot, the view widget, and the one helper through which events reach a window.
#pragma once

#include "core/private/DropList.h"
#include "core/private/View.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/Wnd.h"

// Behind HsTopWindow::m_native.
struct HsNativeWindow {
    GtkWidget* window = nullptr;   // the GtkWindow; destroyed with the top-level window
    GtkWidget* content = nullptr;  // the content view's widget
    GtkWidget* menuBar = nullptr;  // the main menu's bar above the content, or null
    // What GetDC drew outside a paint, shown over the views at the next paint; may be null.
    cairo_surface_t* backing = nullptr;
    bool active = false;           // as last reported by the window system
    // The frame the layer last asked for, and until when (monotonic microseconds) reports of
    // other frames are taken as older than that request.
    GdkRectangle requested{};
    gint64 requestedUntil = 0;
    // The program's size limits for the content, kept to be applied again once a bar is added.
    bool hasLimits = false;
    GdkGeometry limits{};
};

// The height the menu bar adds above the window's content; 0 without a shown bar. The record's
// frame is the content's, and the GtkWindow reaches that much higher.
int HsMenuBarHeight(const HsNativeWindow* native);
// The height of the program's menu bar, which on this platform lies inside the main window
// above its content: the main window's bar, or before it has one, what a bar takes.
int HsProgramMenuBarHeight();

inline HsNativeWindow* HsNativeOf(const HsTopWindow* window)
{
    return window != nullptr ? static_cast<HsNativeWindow*>(window->m_native) : nullptr;
}

inline GtkWidget* HsWidgetOf(HWND view)
{
    return HsViewIsLive(view) ? static_cast<GtkWidget*>(view->m_native) : nullptr;
}

// A new widget for the view: a GtkScrollbar for a scroller, else the layer's own container
// widget, which places its children at their frames and in their order.
GtkWidget* HsMakeViewWidget(HWND view);
// A scroller's knob dragged to the adjustment's value: the scroller takes its new place (0 to
// 1) and shows it; returns wParam of 220 or 221 (position << 16 | 5) for a window whose scroll
// range is limits.
WPARAM HsScrollerDragged(GtkWidget* widget, HWND scroller, const HsScrollRange& limits, double value);
// The view a widget (or the nearest of its ancestors) stands for, or null.
HWND HsViewOfWidget(GtkWidget* widget);
// Paints what GetDC drew since the last paint over the window's views, then forgets it.
void HsPaintBacking(HsTopWindow* window, cairo_t* cr);
// The context a view paints into right now; any paint in progress for a null view.
cairo_t* HsCurrentPaint(HWND view);
void HsBeginPaint(HWND view, cairo_t* cr);
void HsEndPaint();

// The local file paths among the URIs of a drop (which it frees); may be empty.
HsDropList HsDropListFromUris(gchar** uris);

// Every event reaches the program here: the window object's WindowProc, inside a catch-all
// that logs. Returns the result, or 0 when the handler threw.
LRESULT DispatchToMessageMap(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);
