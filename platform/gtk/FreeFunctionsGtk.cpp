// The free functions that ask GDK: cursors and the pointer, monitors, the keyboard's
// modifiers, the text clipboard, and the PDF copy of a window or bitmap on the clipboard.
#include <algorithm>
#include <string>

#include "core/private/FreeFunctionsImpl.h"
#include <cstdio>
#include "core/private/Log.h"
#include "core/private/View.h"
#include "gtk/private/DcImpl.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/SafeCall.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"

// A cursor handle: the layer's id and the GDK cursor made for it on first use.
struct HCURSOR__ {
    // Zero is the ordinary arrow, the first entry of the table below.
    UINT_PTR id = 0;
    // Stays null until SetCursor first needs it, since making it takes an open display.
    GdkCursor* cursor = nullptr;
};

namespace {

// The cursors handed out by LoadCursor, one per kind; never freed.
HCURSOR__ g_cursors[6] = {{0}, {IDC_DISAPPEARING}, {IDC_DRAGCOPY}, {IDC_RESIZELEFTRIGHT},
                          {IDC_CLOSEDHAND}, {IDC_RESIZEUPDOWN}};
// The PDF bytes on the clipboard while we own it.
std::string g_clipboardPdf;

// The names are those of the CSS cursors, which gdk_cursor_new_from_name looks up in the cursor
// theme. An id without a case shows the default arrow.
const char* CursorName(UINT_PTR id)
{
    switch (id) {
    case IDC_DISAPPEARING:
        return "not-allowed";
    case IDC_DRAGCOPY:
        return "copy";
    case IDC_RESIZELEFTRIGHT:
        return "ew-resize";
    case IDC_CLOSEDHAND:
        return "grabbing";
    case IDC_RESIZEUPDOWN:
        return "ns-resize";
    default:
        return "default";
    }
}

// Right and bottom lie one past the last pixel: a monitor at x 1920 that is 1280 wide gives left
// 1920 and right 3200.
RECT RectOf(const GdkRectangle& area)
{
    return {area.x, area.y, area.x + area.width, area.y + area.height};
}

// Null when the native side is not running, so the functions here can fall back to a harmless
// answer instead of calling GDK without a display.
GdkDisplay* Display() { return HsNativeActive() ? gdk_display_get_default() : nullptr; }

// ---- the clipboard's request for the PDF ---------------------------------------------------

void OnPdfRequested(GtkClipboard*, GtkSelectionData* data, guint, gpointer)
{
    // Runs when some program pastes, possibly long after the copy was made, so the bytes are read
    // from the global and not from anything local to the copy. The 8 is the size in bits of one
    // data unit.
    HsSafeCall("GetPasteboard()", [&] {
        gtk_selection_data_set(data, gdk_atom_intern_static_string("application/pdf"), 8,
                               reinterpret_cast<const guchar*>(g_clipboardPdf.data()),
                               static_cast<gint>(g_clipboardPdf.size()));
    });
}

// Must leave g_clipboardPdf alone: GTK also calls this when a new copy replaces our old one, and
// by then CopyPdfToClipboard has already stored the new bytes there.
void OnPdfCleared(GtkClipboard*, gpointer) {}

// Cairo hands over the PDF in pieces as it is produced; they are joined in the string passed as
// closure.
cairo_status_t AppendPdfBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// One page of w by h, y running down as in the layer's drawing, filled by draw.
template <typename Draw>
BOOL CopyPdfToClipboard(int width, int height, Draw&& draw)
{
    GtkClipboard* clipboard = static_cast<GtkClipboard*>(HsClipboard());
    if (clipboard == nullptr || width <= 0 || height <= 0)
        return 0;
    // Declared before the surface and read after it is finished, because Cairo writes to it until
    // then.
    std::string bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(AppendPdfBytes, &bytes, width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    // Finishing writes out the rest of the document, so the status is read after it: an error from
    // the drawing or from the final write shows up there.
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok)
        return 0;
    // The old bytes are replaced only after the new page has succeeded, so a failed copy leaves
    // what an earlier one put on the clipboard usable.
    g_clipboardPdf = std::move(bytes);
    static GtkTargetEntry pdfTarget = {const_cast<gchar*>("application/pdf"), 0, 0};
    return gtk_clipboard_set_with_data(clipboard, &pdfTarget, 1, OnPdfRequested, OnPdfCleared,
                                       nullptr)
               ? 1
               : 0;
}

}  // namespace

// Null when there is no display. The message goes out once per run, however often the clipboard is
// asked for.
void* HsClipboard()
{
    GdkDisplay* display = Display();
    if (display == nullptr) {
        static bool told = false;
        if (!told)
            std::fputs("PasteboardCreate failed - I wonder why?!\n", stderr);
        told = true;
        return nullptr;
    }
    return gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
}

// ---- cursors and the pointer ------------------------------------------------------------------

HCURSOR LoadCursor(HINSTANCE, UINT_PTR id)
{
    // Matches by id, so repeated calls give the same handle. An unknown id gets the arrow and
    // never null.
    for (HCURSOR__& cursor : g_cursors)
        if (cursor.id == id)
            return &cursor;
    // The layer's second left-right id shows the same cursor as the first.
    return id == IDC_SIZEWE ? &g_cursors[3] : &g_cursors[0];
}

UINT_PTR HsCursorId(HCURSOR cursor) { return cursor != nullptr ? cursor->id : 0; }

// Applies the cursor to the content view of each application window. Returns the handle it was
// given, not the one shown before.
HCURSOR SetCursor(HCURSOR cursor)
{
    GdkDisplay* display = Display();
    if (cursor == nullptr || display == nullptr)
        return cursor;
    // Made at the first use and kept in the shared table entry for later calls.
    if (cursor->cursor == nullptr)
        cursor->cursor = gdk_cursor_new_from_name(display, CursorName(cursor->id));
    for (HsTopWindow* window : HsAppWindows()) {
        if (window->m_contentView == nullptr || window->m_contentView->m_native == nullptr)
            continue;
        GdkWindow* gdkWindow = gtk_widget_get_window(static_cast<GtkWidget*>(window->m_contentView->m_native));
        // A view that is not realized has no GDK window yet and is passed over, so it does not
        // pick up this cursor later by itself.
        if (gdkWindow != nullptr)
            gdk_window_set_cursor(gdkWindow, cursor->cursor);
    }
    return cursor;
}

// Fails only for a null pointer. Without a display the position is reported as (0, 0) and the call
// still succeeds.
BOOL GetCursorPos(POINT* point)
{
    if (point == nullptr)
        return 0;
    *point = {0, 0};
    if (GdkDisplay* display = Display()) {
        int x = 0;
        int y = 0;
        gdk_device_get_position(gdk_seat_get_pointer(gdk_display_get_default_seat(display)),
                                nullptr, &x, &y);
        *point = {x, y};
    }
    return 1;
}

BOOL SetCursorPos(int, int) { return 0; }

// ---- monitors -----------------------------------------------------------------------------------

HsScreenInfo HsScreens()
{
    HsScreenInfo info;
    GdkDisplay* display = Display();
    if (display == nullptr)
        return info;
    HsVirtualScreen(&info.all);
    // Starting below zero lets the first monitor win whatever its size. The comparison is strict,
    // so of two equally large monitors the first listed is kept.
    long largestArea = -1;
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        GdkRectangle area;
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
        const long size = static_cast<long>(area.width) * area.height;
        if (size > largestArea) {
            largestArea = size;
            info.largest = RectOf(area);
        }
    }
    // A display need not name a primary monitor; the first one then stands in. With no monitors at
    // all hasMain is left as it was.
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    if (primary == nullptr && count > 0)
        primary = gdk_display_get_monitor(display, 0);
    if (primary != nullptr) {
        GdkRectangle visible;
        gdk_monitor_get_workarea(primary, &visible);
        info.hasMain = true;
        info.mainVisibleWidth = visible.width;
        info.mainVisibleHeight = visible.height;
        // Linux has no menu bar across the screen: the program's own is in its main window.
        // A desktop's panels already lie outside the visible area.
        info.menuBarHeight = HsProgramMenuBarHeight();
    }
    return info;
}

void GetScreenRect(RECT* rect)
{
    if (rect != nullptr)
        *rect = HsScreens().largest;
}

void GetVirtualScreenRect(RECT* rect)
{
    if (rect != nullptr)
        HsVirtualScreen(rect);
}

bool isSystemObject(const void* object)
{
    return object != nullptr && (HsIsStockRecord(object) || HsIsSysColorBrush(object));
}

// ---- key state ----------------------------------------------------------------------------------

UINT HsModifierState()
{
    GdkDisplay* display = Display();
    if (display == nullptr)
        return 0;
    // The bits are GDK's modifier mask, to be tested with GDK_SHIFT_MASK and the like.
    return gdk_keymap_get_modifier_state(gdk_keymap_get_for_display(display));
}

// ---- the text clipboard -------------------------------------------------------------------

BOOL EmptyClipboard()
{
    if (auto* clipboard = static_cast<GtkClipboard*>(HsClipboard()))
        gtk_clipboard_clear(clipboard);
    return 1;
}

// The text must end in a zero byte, as the length -1 makes GTK measure it. GTK takes its own copy,
// so the caller keeps ownership of the handle, which is returned unchanged. The format argument is
// not looked at.
HANDLE SetClipboardData(UINT, HANDLE text)
{
    HsSafeCall("GetClipboardData()", [&] {
        auto* clipboard = static_cast<GtkClipboard*>(HsClipboard());
        if (clipboard == nullptr || text == nullptr)
            return;
        gtk_clipboard_clear(clipboard);
        gtk_clipboard_set_text(clipboard, static_cast<const char*>(text), -1);
    });
    return text;
}

BOOL CloseClipboard() { return 1; }

// ---- PDF copies --------------------------------------------------------------------------------

BOOL AfxCopyWindowToClipboard(CWnd* wnd, int width, int height)
{
    if (wnd == nullptr)
        return 0;
    // Either size being 0 selects the whole client area, replacing both values, so a width given
    // with height 0 is not used.
    if (width == 0 || height == 0) {
        RECT client{};
        wnd->GetClientRect(&client);
        width = client.right - client.left;
        height = client.bottom - client.top;
    }
    return CopyPdfToClipboard(width, height, [wnd](cairo_t* cr) {
        // Cairo's y already runs down from the page's top, as the layer draws.
        wnd->m_hPaintDC = HsHdcOf(cr);
        // The window paints itself through its ordinary paint message, with the PDF page put in
        // place of the screen as its paint context. The call is direct, so the drawing is complete
        // when it returns.
        wnd->WindowProc(WM_PAINT, 0, 0);
        // The paint handler may have destroyed the window, so it is looked up before being touched
        // again. The context is cleared because it dies with the page.
        if (CWndListVerify(wnd))
            wnd->m_hPaintDC = nullptr;
    });
}

BOOL AfxCopyBitmapToClipboard(CBitmap* bitmap)
{
    // An empty bitmap, one whose record holds no image, cannot be copied.
    tagBITMAP* record = bitmap != nullptr ? bitmap->Record() : nullptr;
    if (record == nullptr || record->bmImage == nullptr)
        return 0;
    const int width = record->bmWidth;
    const int height = record->bmHeight;
    // One bitmap pixel becomes one unit of the page. Capturing by reference works because the
    // drawing runs before this call returns.
    return CopyPdfToClipboard(width, height, [&](cairo_t* cr) {
        cairo_set_source_surface(cr, static_cast<cairo_surface_t*>(record->bmImage), 0, 0);
        cairo_rectangle(cr, 0, 0, width, height);
        cairo_fill(cr);
    });
}
