// Drawing surfaces a window hands out: GetDC outside a paint draws into the window's backing
// surface, painted over its views at the next paint; GetWindowDC binds the paint in progress;
// and the window's font.
#include <algorithm>

#include "core/private/View.h"
#include "gtk/private/DcImpl.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"

namespace {

// The context of the last GetDC, one reference held until ReleaseDC (graphicsContext).
cairo_t* g_graphicsContext = nullptr;

void KeepContext(cairo_t* cr)
{
    if (g_graphicsContext != nullptr)
        cairo_destroy(g_graphicsContext);
    g_graphicsContext = cr;
}

// A context on the window's backing surface, made to the content's size when missing.
cairo_t* BackingContext(HsTopWindow* window)
{
    HsNativeWindow* native = HsNativeOf(window);
    HWND content = window->m_contentView;
    if (native == nullptr || content == nullptr)
        return nullptr;
    const int width = std::max(content->m_width, 1);
    const int height = std::max(content->m_height, 1);
    if (native->backing != nullptr && (cairo_image_surface_get_width(native->backing) != width ||
                                       cairo_image_surface_get_height(native->backing) != height)) {
        cairo_surface_destroy(native->backing);
        native->backing = nullptr;
    }
    if (native->backing == nullptr)
        native->backing = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    gtk_widget_queue_draw(native->content);
    return cairo_create(native->backing);
}

}  // namespace

CDC* CWnd::GetDC()
{
    HsTopWindow* window = m_pWindow;
    if (window == nullptr && HsViewIsLive(m_hWnd))
        window = m_hWnd->TopWindow();
    cairo_t* cr = window != nullptr ? BackingContext(window) : nullptr;
    if (cr != nullptr && m_pWindow == nullptr && HsViewIsLive(m_hWnd)) {
        int x = 0;
        int y = 0;
        m_hWnd->OriginInRoot(&x, &y);
        cairo_translate(cr, x, y);
        cairo_rectangle(cr, 0, 0, m_hWnd->m_width, m_hWnd->m_height);
        cairo_clip(cr);
    }
    if (cr == nullptr && g_graphicsContext != nullptr)
        cr = cairo_reference(g_graphicsContext);
    if (cr == nullptr)
        return nullptr;
    KeepContext(cr);
    auto* dc = new CDC;
    dc->Attach(cr);
    return dc;
}

CDC* CWnd::GetWindowDC()
{
    auto* dc = new CDC;
    if (cairo_t* cr = HsCurrentPaint(nullptr))
        dc->Attach(cr);
    return dc;
}

int CWnd::ReleaseDC(CDC* dc)
{
    if (dc == nullptr)
        return 0;
    dc->Detach();
    delete dc;
    KeepContext(nullptr);
    return 1;
}

CFont* CWnd::GetFont() const
{
    if (m_pFont != nullptr)
        return m_pFont;
    // tempFont: made once, holding the fallback font.
    static CFont* fallback = [] {
        auto* font = new CFont;
        font->CreateFont(12, 8, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        return font;
    }();
    return fallback;
}

void HsPaintBacking(HsTopWindow* window, cairo_t* cr)
{
    HsNativeWindow* native = HsNativeOf(window);
    if (native == nullptr || native->backing == nullptr)
        return;
    cairo_save(cr);
    cairo_set_source_surface(cr, native->backing, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    // Shown once: the views' next paints draw over it, as they would over direct drawing.
    cairo_surface_destroy(native->backing);
    native->backing = nullptr;
}
