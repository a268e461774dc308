// Drawing surfaces a window hands out: GetDC outside a paint draws into the window's backing
// surface, painted over its views at the next paint; GetWindowDC binds the paint in progress;
// the window's font, and the small font and image views that decorate a view.
#include <algorithm>
#include <string>

#include "core/private/View.h"
#include "gtk/private/DcImpl.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"

namespace {

// The size of the small system font, in pixels (the program's controls were laid out for it).
constexpr int kSmallSystemFontSize = 11;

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

// ---- view decoration --------------------------------------------------------------------

void CWnd::ApplySmallFont()
{
    // The small system font: made once, never freed, like the fallback font above.
    static CFont* small = [] {
        std::string face = "Sans";
        GtkSettings* settings = HsNativeActive() ? gtk_settings_get_default() : nullptr;
        gchar* name = nullptr;
        if (settings != nullptr)
            g_object_get(settings, "gtk-font-name", &name, nullptr);
        if (name != nullptr) {
            PangoFontDescription* desc = pango_font_description_from_string(name);
            if (const char* family = pango_font_description_get_family(desc))
                face = family;
            pango_font_description_free(desc);
            g_free(name);
        }
        auto* font = new CFont;
        font->CreateFont(kSmallSystemFontSize, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0,
                         face.c_str());
        return font;
    }();
    SetFont(small, TRUE);
}

void CWnd::AddImage(const CImage* image, int width, int height)
{
    if (!HsViewIsLive(m_hWnd) || image == nullptr)
        return;
    HWND view = HWND__::Make(0, 0, width, height);
    view->m_image = new CImage;
    view->m_image->SetImage(image->GetImage());
    m_hWnd->AddChild(view);
    HsReleaseView(view);  // the parent keeps it
}

void HsPaintImageView(HWND view, void* cairoContext)
{
    auto* cr = static_cast<cairo_t*>(cairoContext);
    auto* surface = static_cast<cairo_surface_t*>(view->m_image->GetImage());
    const int w = view->m_image->GetWidth();
    const int h = view->m_image->GetHeight();
    if (surface == nullptr || w <= 0 || h <= 0)
        return;
    // As an image view does by default: scaled down in proportion to fit, never up, centred.
    const double scale = std::min({1.0, double(view->m_width) / w, double(view->m_height) / h});
    cairo_save(cr);
    cairo_translate(cr, (view->m_width - w * scale) / 2, (view->m_height - h * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}
