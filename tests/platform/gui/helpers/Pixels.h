// A widget drawn into a picture, as it paints on screen (other windows on the same display
// cannot cover it), and the colour of one of its pixels.
#pragma once

#include <cstdint>
#include <cstring>

#include "gtk/private/WrapGtk.h"
#include "hostshim/Wnd.h"

namespace tvtest {

inline cairo_surface_t* Render(GtkWidget* widget)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                                        gtk_widget_get_allocated_width(widget),
                                                        gtk_widget_get_allocated_height(widget));
    cairo_t* cr = cairo_create(image);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    cairo_surface_flush(image);
    return image;
}

inline COLORREF PixelAt(cairo_surface_t* image, int x, int y)
{
    const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    uint32_t pixel = 0;
    std::memcpy(&pixel, row + 4 * x, sizeof pixel);  // x8r8g8b8
    return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}

inline COLORREF PixelAt(GtkWidget* widget, int x, int y)
{
    cairo_surface_t* image = Render(widget);
    const COLORREF colour = PixelAt(image, x, y);
    cairo_surface_destroy(image);
    return colour;
}

}  // namespace tvtest
