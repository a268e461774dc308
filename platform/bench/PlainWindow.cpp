// The start-up benchmark's baseline: a plain GTK program that shows one window of the program's
// size, says "ready" on standard error once the window has been drawn, and then idles until it
// is told to end. What any GTK program pays to start and to sit still.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>

namespace {

gboolean OnDrawn(GtkWidget* widget, cairo_t*, gpointer)
{
    static bool told = false;
    if (!told) {
        told = true;
        // After the first draw has reached the X server, as the program's own line comes.
        gdk_display_flush(gtk_widget_get_display(widget));
        std::fputs("PlainWindow: ready\n", stderr);
    }
    return FALSE;
}

gboolean OnTerm(gpointer)
{
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs("PlainWindow: no display\n", stderr);
        return 1;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "PlainWindow");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 855);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_container_add(GTK_CONTAINER(window), area);
    g_signal_connect(area, "draw", G_CALLBACK(OnDrawn), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_unix_signal_add(SIGTERM, OnTerm, nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
