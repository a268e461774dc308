// The pictures the display tests leave for people. The display is shared with other tests,
// whose windows may lie over the one pictured: while the picture is taken the X server keeps
// that window's contents apart from the screen (Composite), and the window paints all of itself
// there first.
#include "tests/platform/gui/helpers/GdkInput.h"

// After the program's headers: X11's own names are macros.
#include <X11/extensions/Xcomposite.h>
#include <gdk/gdkx.h>

namespace tvtest {

void SavePicture(GtkWidget* window, const std::string& name)
{
    const char* folder = std::getenv("TV_TEST_OUTPUT");
    GdkWindow* shown = gtk_widget_get_window(window);
    if (folder == nullptr || shown == nullptr)
        return;
    Display* display = GDK_WINDOW_XDISPLAY(shown);
    const Window id = GDK_WINDOW_XID(shown);
    int event = 0, error = 0;
    const bool apart = XCompositeQueryExtension(display, &event, &error) != 0;
    if (apart)
        XCompositeRedirectWindow(display, id, CompositeRedirectAutomatic);
    bool painted = false;
    GdkFrameClock* clock = gdk_window_get_frame_clock(shown);
    const gulong handler = g_signal_connect_swapped(
        clock, "after-paint", G_CALLBACK(+[](bool* done) { *done = true; }), &painted);
    gdk_window_invalidate_rect(shown, nullptr, TRUE);
    Wait([&] { return painted; });
    g_signal_handler_disconnect(clock, handler);
    gdk_display_sync(gdk_window_get_display(shown));
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(shown, 0, 0, gdk_window_get_width(shown),
                                                    gdk_window_get_height(shown));
    if (apart)
        XCompositeUnredirectWindow(display, id, CompositeRedirectAutomatic);
    if (picture == nullptr)
        return;
    gdk_pixbuf_save(picture, (std::string(folder) + "/" + name + ".png").c_str(), "png", nullptr,
                    nullptr);
    g_object_unref(picture);
}

}  // namespace tvtest
