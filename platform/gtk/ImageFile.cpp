// Pictures read from files by path (PNG through Cairo, JPEG through GdkPixbuf) and drawn part by
// part into a context, scaled and with one colour keyed out: what KLFileBitmap stands on. And a
// top-level window's picture written as a PNG file.
#include <string>

#include "core/private/Log.h"
#include "core/private/PathConv.h"
#include "core/private/View.h"
#include "gtk/private/DcImpl.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/SafeCall.h"
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"

namespace {

bool IsImageSurface(cairo_surface_t* image)
{
    return image != nullptr && cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_get_type(image) == CAIRO_SURFACE_TYPE_IMAGE;
}

cairo_surface_t* LoadPngFile(const char* path)
{
    // Cairo keeps an opaque file opaque (RGB24), which is what tells pictures with an alpha
    // channel apart later.
    cairo_surface_t* image = cairo_image_surface_create_from_png(path);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    return image;
}

// Decoded as a JPEG whatever the bytes look like: a file of another kind under a ".jpg" name
// loads nothing, as the name promised a JPEG.
GdkPixbuf* DecodeJpeg(const char* path)
{
    gchar* bytes = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path, &bytes, &length, nullptr))
        return nullptr;
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("jpeg", &error);
    GdkPixbuf* pixbuf = nullptr;
    if (loader != nullptr) {
        const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes),
                                                     length, &error);
        const bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr);
        if (written && closed && gdk_pixbuf_loader_get_pixbuf(loader) != nullptr)
            pixbuf = GDK_PIXBUF(g_object_ref(gdk_pixbuf_loader_get_pixbuf(loader)));
        g_object_unref(loader);
    }
    if (pixbuf == nullptr)
        HsLog("HsLoadImageFile: %s not decoded as a JPEG (%s)", path, error != nullptr ? error->message : "?");
    g_clear_error(&error);
    g_free(bytes);
    return pixbuf;
}

cairo_surface_t* LoadJpegFile(const char* path)
{
    GdkPixbuf* pixbuf = DecodeJpeg(path);
    if (pixbuf == nullptr)
        return nullptr;
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    cairo_surface_t* image = cairo_image_surface_create(
        gdk_pixbuf_get_has_alpha(pixbuf) ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(image);
    gdk_cairo_set_source_pixbuf(cr, pixbuf, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    g_object_unref(pixbuf);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    return image;
}

}  // namespace

void* HsLoadImageFile(const char* path, int format)
{
    if (path == nullptr || *path == '\0')
        return nullptr;
    cairo_surface_t* image = nullptr;
    HsSafeCall("HsLoadImageFile()", [&] {
        // A name that differs only in letter case is the file, as for the layer's other calls.
        const std::string found = HsMatchCase(path);
        image = format == kImageFileJpeg ? LoadJpegFile(found.c_str()) : LoadPngFile(found.c_str());
        if (image != nullptr)
            HsKeepImageCopies(image);
    });
    return image;
}

void HsReleaseImage(void* image)
{
    if (image != nullptr)
        cairo_surface_destroy(static_cast<cairo_surface_t*>(image));
}

BOOL HsImageHasAlpha(void* image)
{
    auto* surface = static_cast<cairo_surface_t*>(image);
    return IsImageSurface(surface) && cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
}

BOOL HsDrawImagePart(void* context, void* image, int x, int y, int w, int h, int xs, int ys, int ws,
                     int hs, const COLORREF* key)
{
    auto* cr = static_cast<cairo_t*>(context);
    auto* surface = static_cast<cairo_surface_t*>(image);
    if (cr == nullptr || !IsImageSurface(surface))
        return FALSE;
    bool drew = false;
    HsSafeCall("HsDrawImagePart()",
               [&] { drew = HsDrawImage(cr, surface, x, y, w, h, xs, ys, ws, hs, key); });
    return drew ? TRUE : FALSE;
}

// ---- a window's picture ------------------------------------------------------------------------

BOOL HsSaveWindowPng(CWnd* wnd, const char* path)
{
    if (wnd == nullptr || path == nullptr || wnd->m_pWindow == nullptr)
        return FALSE;
    HsNativeWindow* native = HsNativeOf(wnd->m_pWindow);
    if (native == nullptr || native->window == nullptr)
        return FALSE;
    bool saved = false;
    HsSafeCall("HsSaveWindowPng()", [&] {
        HsMakePendingScrollers();
        GtkWidget* window = native->window;
        const int width = gtk_widget_get_allocated_width(window);
        const int height = gtk_widget_get_allocated_height(window);
        if (width <= 0 || height <= 0)
            return;
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(image);
        gtk_widget_draw(window, cr);
        cairo_destroy(cr);
        cairo_surface_flush(image);
        saved = cairo_surface_write_to_png(image, path) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(image);
    });
    return saved ? TRUE : FALSE;
}
